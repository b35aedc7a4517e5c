/*
 * Turns a Windows error code into a Status carrying the system's own message with its end trimmed.
 * A failed open becomes NotRegularFile instead when a folder sits at the path.
 */
#include "platform/win32/system_error.h"

#include <string>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace signmaker::platform::win32 {

Status ErrorStatus(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  Text reason;
  if (length != 0 && text != nullptr) {
    std::wstring_view view(text, length);
    // Trims the trailing line break, spaces and full stop, so "Access is denied.\r\n" for error 5
    // gives "Access is denied (error 5)".
    while (!view.empty() && (view.back() == L'\r' || view.back() == L'\n' || view.back() == L' ' || view.back() == L'.')) {
      view.remove_suffix(1);
    }
    reason = Narrow(view) + " ";
  }
  // FORMAT_MESSAGE_ALLOCATE_BUFFER has the system allocate the text, so it is freed with
  // LocalFree. When no text comes, the reason is only "(error N)".
  if (text != nullptr) ::LocalFree(text);
  reason += "(error " + std::to_string(error) + ")";
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return Status::NoSpace(reason);
  return Status::SystemError(reason);
}

Status OpenFailure(const wchar_t* path, DWORD error) {
  const DWORD attributes = ::GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Status::NotRegularFile("a folder is in the file's place");
  }
  return ErrorStatus(error);
}

}  // namespace signmaker::platform::win32
