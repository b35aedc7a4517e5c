/*
 * Both operations go through SetFileInformationByHandle: a rename with a FILE_RENAME_INFO built in
 * a byte buffer, and a deletion mark with FILE_DISPOSITION_INFO. A failure comes back through
 * ErrorStatus.
 */
#include "platform/win32/file_by_handle.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win32/system_error.h"

namespace signmaker::platform::win32 {

Status RenameByHandle(HANDLE file, const std::wstring& target) {
  // FILE_RENAME_INFO ends in a name of any length, so the buffer adds room for the name and its
  // closing null past the structure.
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + (target.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  // FileNameLength counts bytes and leaves the closing null out.
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  if (!SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
    return ErrorStatus(GetLastError());
  }
  return {};
}

Status DeleteByHandle(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) {
    return ErrorStatus(GetLastError());
  }
  return {};
}

}  // namespace signmaker::platform::win32
