/*
 * Converts between the program's GBK bytes and UTF-16. Each direction calls the Windows converter
 * twice: once to measure the result, then once to write into a buffer of exactly that size.
 */
#include "platform/win32/win32_toolkit_text.h"

#include <windows.h>

#include <climits>

namespace signmaker::platform::win32 {
namespace {

constexpr UINT GbkCodePage = 936;

}  // namespace

std::wstring WideFromGbk(std::string_view text) {
  // Empty input, input longer than the int the API takes for its length, and a failed conversion
  // all give an empty string.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int needed = ::MultiByteToWideChar(GbkCodePage, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  const int written = ::MultiByteToWideChar(GbkCodePage, 0, text.data(), length, wide.data(), needed);
  // A failed second call leaves the result empty rather than full of zero characters.
  wide.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return wide;
}

Text GbkFromWide(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX / 2) return {};
  const int length = static_cast<int>(text.size());
  const int needed = ::WideCharToMultiByte(GbkCodePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  Text narrow(static_cast<std::size_t>(needed), '\0');
  const int written =
      ::WideCharToMultiByte(GbkCodePage, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  narrow.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return narrow;
}

}  // namespace signmaker::platform::win32
