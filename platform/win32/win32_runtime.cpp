// Run-time services on Windows: WinInet's connected state, the shell's desktop
// folder, files written beside their target and moved over it, attributes set on
// the file itself, and the program-end routines.

#include <windows.h>
#include <shlobj.h>
#include <wininet.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/end_routines.h"
#include "platform/runtime.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_handle.h"

namespace signmaker::platform {
namespace {

using win32::OwnedHandle;

// The folder part of `path` up to and including its last separator; empty when none.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t last = path.find_last_of(L"\\/");
  return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

bool WriteAll(HANDLE file, const Bytes& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 20));
    DWORD done = 0;
    if (!::WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) return false;
    written += done;
  }
  return true;
}

class Win32Runtime final : public Runtime {
 public:
  bool IsConnected() override {
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != 0;
  }

  Text DesktopFolder() override {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, folder))) {
      return {};
    }
    std::wstring path(folder);
    if (path.empty()) return {};
    if (!win32::IsSeparator(path.back())) path += L'\\';
    return win32::Narrow(path);
  }

  Text CurrentDirectory() override {
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return {};
    std::wstring folder(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) return {};
    folder.resize(length);
    return win32::Narrow(folder);
  }

  // The bytes go to a new file beside the target that then takes the target's name
  // (MoveFileExW replaces a file, or a link, as a whole), so that no reader sees a
  // file half written and a failed write leaves the old file as it was.
  bool WriteFile(const Text& path, const Bytes& bytes) override {
    const std::wstring target = win32::Wide(path);
    if (target.empty() || win32::IsSeparator(target.back())) return false;
    const std::wstring folder = FolderOf(target);
    std::wstring temporary;
    OwnedHandle file;
    for (int attempt = 0; attempt < 16 && !file.Valid(); ++attempt) {
      temporary = folder + L".signmaker-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(attempt) + L".tmp";
      file = OwnedHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (!file.Valid()) return false;
    bool ok = WriteAll(file.Get(), bytes);
    ok = file.Close() && ok;
    ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) DeleteFileW(temporary.c_str());
    return ok;
  }

  // The file is opened as itself: a link is refused, never followed.
  bool SetFileAttributeBits(const Text& path, std::uint32_t attributes) override {
    OwnedHandle file(CreateFileW(win32::Wide(path).c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid() || !win32::IsRegularFile(file.Get())) return false;
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic)) return false;
    constexpr DWORD Settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    basic.FileAttributes = attributes & Settable;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Times of 0 stay as they are.
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    return SetFileInformationByHandle(file.Get(), FileBasicInfo, &basic, sizeof basic) != 0;
  }

  std::uint32_t MillisecondsSinceStart() override { return GetTickCount(); }

  void AtProgramEnd(void (*routine)()) override {
    end_routines::Register(routine);
  }

  // The routines run here, then the process ends without the static destructors of
  // a window system that is still running.
  [[noreturn]] void EndProcess(int code) override {
    end_routines::RunAll();
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(code));
  }
};

}  // namespace

Runtime& Runtime::Default() {
  static Win32Runtime runtime;
  return runtime;
}

}  // namespace signmaker::platform
