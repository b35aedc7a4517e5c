// The skin engine on Windows: a small DLL that the program writes out and loads at start.
// Its one entry point reads a skin file and gives the calling thread's windows the
// skin's look: window and control backgrounds, text colours, list, tab and button colours.

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_handle.h"
#include "skin/skin_file.h"
#include "skin/win32/skin_theme_win32.h"
#include "skin/win32/skin_windows_win32.h"

namespace {

using signmaker::platform::win32::OwnedHandle;
using signmaker::skin::MaxSkinFileSize;
using signmaker::skin::SkinFile;

// The caller's text is GBK.
std::optional<std::wstring> WideFromGbk(const char* text) {
  const int length = static_cast<int>(std::strlen(text));
  if (length == 0) return std::nullopt;
  const int needed = ::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  if (::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, text, length, wide.data(), needed) != needed) {
    return std::nullopt;
  }
  return wide;
}

// The skin in the regular file at `path`, opened as itself and held without write or
// delete sharing while it is read, as the program opens the engine: a link in its place,
// a folder, a pipe, a console or another device is refused before anything is read from
// it, so that reading never waits and never goes elsewhere.
std::optional<SkinFile> ReadSkin(const std::wstring& path) {
  const OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file || !signmaker::platform::win32::IsRegularFile(file.Get())) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file.Get(), &information) || information.nFileSizeHigh != 0 ||
      information.nFileSizeLow > MaxSkinFileSize) {
    return std::nullopt;
  }
  // One byte more than allowed, so that a file that grew meanwhile is seen and refused.
  std::vector<std::uint8_t> bytes(MaxSkinFileSize + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &read, nullptr)) {
      return std::nullopt;
    }
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  return signmaker::skin::DecodeSkinFile(bytes);
}

}  // namespace

// Applies the skin file `skinFile` (a GBK path) to the calling thread's windows, those
// there are and those it creates later. Exported undecorated (linked with --kill-at) and
// called as int (__stdcall*)(const char*, const char*), the calling convention of the
// Windows API, whose callee removes the arguments. `password` must be null or empty: skin files are
// not protected. Returns 1 when the skin was applied; 0 when the file cannot be read or
// is not a well-formed skin file (nothing is changed then).
extern "C" __declspec(dllexport) int __stdcall SkinH_AttachEx(const char* skinFile, const char* password) {
  if (skinFile == nullptr || (password != nullptr && password[0] != '\0')) return 0;
  try {
    const auto path = WideFromGbk(skinFile);
    if (!path) return 0;
    const auto skin = ReadSkin(*path);
    if (!skin) return 0;
    return signmaker::skin::win32::SkinThreadWindows(signmaker::skin::win32::ThemeFromSkin(*skin)) ? 1 : 0;
  } catch (...) {
    // Nothing thrown may reach the program, which knows nothing of this library's insides.
    return 0;
  }
}
