// Run-time services on Windows: WinInet's connected state, the shell's desktop
// folder, files written beside their target and moved over it, attributes set on
// the file itself, and the program-end routines.

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/diagnostic_line.h"
#include "platform/end_routines.h"
#include "platform/paths.h"
#include "platform/runtime.h"
#include "platform/win32/file_by_handle.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/wininet_api.h"

namespace signmaker::platform {
namespace {

using win32::OwnedHandle;

Status WriteAll(HANDLE file, const Bytes& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 20));
    DWORD done = 0;
    if (!::WriteFile(file, bytes.data() + written, chunk, &done, nullptr)) return win32::ErrorStatus(GetLastError());
    if (done == 0) return Status::NoSpace("the disk took no more bytes");
    written += done;
  }
  return {};
}

class Win32Runtime final : public Runtime {
 public:
  bool IsConnected() override {
    const win32::WinInetApi* wininet = win32::WinInet();
    DWORD flags = 0;
    return wininet != nullptr && wininet->InternetGetConnectedState(&flags, 0) != 0;
  }

  Status DesktopFolder(Path* result) override {
    *result = Path();
    wchar_t folder[MAX_PATH] = {};
    const HRESULT found =
        SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (FAILED(found)) return win32::ErrorStatus(static_cast<DWORD>(HRESULT_CODE(found)));
    std::wstring path(folder);
    if (path.empty()) return Status::SystemError("the system names no desktop folder");
    if (!win32::IsSeparator(path.back())) path += L'\\';
    *result = Path(std::move(path));
    return {};
  }

  // The skin files go into the current directory, as they always have on Windows.
  Status SkinFolder(Path* result) override {
    *result = Path();
    const DWORD needed = GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return win32::ErrorStatus(GetLastError());
    std::wstring folder(needed, L'\0');
    const DWORD length = GetCurrentDirectoryW(needed, folder.data());
    if (length == 0) return win32::ErrorStatus(GetLastError());
    if (length >= needed) return Status::SystemError("the current directory changed while it was read");
    folder.resize(length);
    *result = Path(std::move(folder));
    return {};
  }

  // The bytes go to a new file beside the target that then takes the target's name
  // (replacing a file, or a link, as a whole), so that no reader sees a file half
  // written and a failed write leaves the old file as it was. The new file is renamed,
  // or on failure removed, through its own handle, which nobody else can open meanwhile:
  // a shell or a scanner that looks at the new file cannot leave it behind.
  Status WriteFile(const Path& path, const Bytes& bytes) override {
    const std::wstring& target = path.Native();
    if (target.empty() || win32::IsSeparator(target.back())) return Status::InvalidArgument("no file name");
    const std::wstring folder = FolderOf(path).Native();
    std::wstring temporary;
    OwnedHandle file;
    for (int attempt = 0; attempt < 16 && !file.Valid(); ++attempt) {
      temporary = folder + L".signmaker-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(attempt) + L".tmp";
      file = OwnedHandle(CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) return win32::ErrorStatus(GetLastError());
    }
    if (!file.Valid()) return Status::SystemError("no free temporary name beside the file");
    Status status = WriteAll(file.Get(), bytes);
    if (status.IsOk()) status = win32::RenameByHandle(file.Get(), target);
    if (!status.IsOk()) (void)win32::DeleteByHandle(file.Get());  // the failure to report is the first
    if (!file.Close() && status.IsOk()) status = win32::ErrorStatus(GetLastError());
    return status;
  }

  // The file is opened as itself: a link is refused, never followed.
  Status SetFileAttributeBits(const Path& path, std::uint32_t attributes) override {
    OwnedHandle file(CreateFileW(path.Native().c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) return win32::ErrorStatus(GetLastError());
    if (!win32::IsRegularFile(file.Get())) return Status::NotRegularFile("not a regular file");
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic)) {
      return win32::ErrorStatus(GetLastError());
    }
    constexpr DWORD Settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    basic.FileAttributes = attributes & Settable;
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Times of 0 stay as they are.
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
    if (!SetFileInformationByHandle(file.Get(), FileBasicInfo, &basic, sizeof basic)) {
      return win32::ErrorStatus(GetLastError());
    }
    return {};
  }

  // The mark browsers give their downloads: the internet zone (3) and the URL, in the
  // file's Zone.Identifier stream. The file is opened as itself first, so that a link is
  // refused, and asked whether its volume keeps named streams at all.
  Status MarkFromInternet(const Path& path, std::string_view url) override {
    const OwnedHandle file(CreateFileW(path.Native().c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) return win32::ErrorStatus(GetLastError());
    if (!win32::IsRegularFile(file.Get())) return Status::NotRegularFile("not a regular file");
    DWORD flags = 0;
    if (!GetVolumeInformationByHandleW(file.Get(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
      return win32::ErrorStatus(GetLastError());
    }
    if ((flags & FILE_NAMED_STREAMS) == 0) return {};
    // The URL comes from a server: nothing in it may start a line of its own.
    std::string host(url.substr(0, 2000));
    for (char& c : host) {
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    const std::string mark = "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=" + host + "\r\n";
    const OwnedHandle stream(CreateFileW((path.Native() + L":Zone.Identifier").c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!stream.Valid()) return win32::ErrorStatus(GetLastError());
    DWORD written = 0;
    if (!::WriteFile(stream.Get(), mark.data(), static_cast<DWORD>(mark.size()), &written, nullptr) ||
        written != mark.size()) {
      return win32::ErrorStatus(GetLastError());
    }
    return {};
  }

  // The debugger's output always; standard error too when the program has one (a
  // window program started from a console, or with its error output redirected).
  void LogFailure(std::string_view attempted, const Status& why) override {
    const Text line = DiagnosticLine(attempted, why);
    const std::wstring wide = win32::Wide(line) + L"\n";
    static std::mutex* const mutex = new std::mutex;
    std::lock_guard guard(*mutex);
    OutputDebugStringW(wide.c_str());
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return;
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(error, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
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
  // Never destroyed: download threads may still log while the program ends.
  static Runtime* const runtime = new Win32Runtime;
  return *runtime;
}

}  // namespace signmaker::platform
