// The skin engine on Windows: the library file is opened as itself and held open
// without write or delete sharing while its bytes are compared and the loader maps it.
// The loader is given the file's final path, taken from the open handle with every
// link in it resolved, so that a folder link switched after the comparison cannot lead
// the loader to another file; a file on a network or removable drive, which could serve
// the loader other bytes than it served the comparison, is refused. The engine's own
// imports come from its folder and the system folder, never the current directory.
// The engine's entry point is
// `int __stdcall SkinH_AttachEx(const char* skinFile, const char* password)`, exported
// undecorated and taking GBK texts (the program's own engine, built from skin/win32/).
// The callee removes the arguments, so calling it through any other pointer type would
// leave the stack unbalanced.

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/skin_engine.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_handle.h"

namespace signmaker::platform {
namespace {

using win32::OwnedHandle;

// Whether the file holds exactly `expected`.
Status HoldsExactly(HANDLE file, std::span<const std::uint8_t> expected) {
  const Status differs = Status::Mismatch("its bytes are not the program's own engine");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return win32::ErrorStatus(GetLastError());
  if (static_cast<std::uint64_t>(size.QuadPart) != expected.size()) return differs;
  std::uint8_t buffer[65536];
  std::size_t at = 0;
  while (at < expected.size()) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return win32::ErrorStatus(GetLastError());
    if (got == 0 || got > expected.size() - at ||
        !std::equal(buffer, buffer + got, expected.begin() + static_cast<std::ptrdiff_t>(at))) {
      return differs;
    }
    at += got;
  }
  DWORD more = 0;
  if (!ReadFile(file, buffer, 1, &more, nullptr) || more != 0) return differs;
  return {};
}

// The skin file's path as the engine takes it, GBK text: the path itself when GBK can
// write it, else its short name, whose letters are ASCII.
Status EngineText(const Path& skinFile, Text* text) {
  *text = skinFile.ToGbk();
  if (Path::FromGbk(*text) == skinFile) return {};
  const DWORD needed = GetShortPathNameW(skinFile.Native().c_str(), nullptr, 0);
  if (needed == 0) return win32::ErrorStatus(GetLastError());
  std::wstring shortName(needed, L'\0');
  const DWORD length = GetShortPathNameW(skinFile.Native().c_str(), shortName.data(), needed);
  if (length == 0 || length >= needed) return win32::ErrorStatus(GetLastError());
  shortName.resize(length);
  *text = win32::Narrow(shortName);
  if (Path::FromGbk(*text) != Path(shortName)) {
    return Status::NotConvertible("the skin file's path has no form that GBK can write");
  }
  return {};
}

// True when `path`, opened as itself, is the very file open as `file`.
bool NamesTheFile(HANDLE file, const std::wstring& path) {
  const OwnedHandle named(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION open{}, found{};
  return named.Valid() && GetFileInformationByHandle(file, &open) && GetFileInformationByHandle(named.Get(), &found) &&
         open.dwVolumeSerialNumber == found.dwVolumeSerialNumber && open.nFileIndexHigh == found.nFileIndexHigh &&
         open.nFileIndexLow == found.nFileIndexLow;
}

// The final path of the open `file`, every link in it resolved, as a plain drive path
// for the loader. It is checked to name the file itself: Wine works the name out again
// from the path the file was opened by, so a link switched meanwhile gives another.
// Refused (InvalidArgument) on a drive that is not a local fixed one.
Status FinalPath(HANDLE file, std::wstring* path) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return win32::ErrorStatus(GetLastError());
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(length + 1);
  }
  // "\\?\C:\..." names a drive; "\\?\UNC\..." a share on the network.
  constexpr std::wstring_view Prefix = L"\\\\?\\";
  if (name.starts_with(Prefix)) name.erase(0, Prefix.size());
  const bool onDrive = name.size() > 3 && name[1] == L':' && name[2] == L'\\';
  const UINT type = onDrive ? GetDriveTypeW(name.substr(0, 3).c_str()) : DRIVE_REMOTE;
  if (type != DRIVE_FIXED && type != DRIVE_RAMDISK) {
    return Status::InvalidArgument("the engine lies on a network or removable drive");
  }
  if (!NamesTheFile(file, name)) {
    return Status::Mismatch("the engine's path led to another file between its check and its load");
  }
  *path = std::move(name);
  return {};
}

class Win32SkinEngine final : public SkinEngine {
 public:
  Status Attach(const Path& libraryPath, std::span<const std::uint8_t> expected, const Path& skinFile,
                const Text& password) override {
    const std::wstring& path = libraryPath.Native();
    if (path.empty()) return Status::InvalidArgument("no library path");
    wchar_t full[MAX_PATH * 2] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    if (length == 0) return win32::ErrorStatus(GetLastError());
    if (length >= MAX_PATH * 2) return Status::InvalidArgument("the library path is too long");
    // No pipe or device is waited on: such a path is refused by its type at once.
    const OwnedHandle file(CreateFileW(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) return win32::OpenFailure(full, GetLastError());
    if (!win32::IsRegularFile(file.Get())) return Status::NotRegularFile("not a regular file");
    if (Status same = HoldsExactly(file.Get(), expected); !same.IsOk()) return same;
    std::wstring loaded;
    if (Status located = FinalPath(file.Get(), &loaded); !located.IsOk()) return located;
    HMODULE library =
        LoadLibraryExW(loaded.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return Status::NotLoaded(win32::ErrorStatus(GetLastError()).Reason());
    using AttachEntry = int(__stdcall*)(const char*, const char*);
    const auto entry = reinterpret_cast<AttachEntry>(
        reinterpret_cast<void*>(GetProcAddress(library, "SkinH_AttachEx")));
    if (entry == nullptr) {
      FreeLibrary(library);
      return Status::NotLoaded("the library has no SkinH_AttachEx");
    }
    Text skinText;
    if (Status named = EngineText(skinFile, &skinText); !named.IsOk()) return named;
    // The library stays loaded for the rest of the run: it has worked on the windows,
    // and unloading such a library is not safe.
    if (entry(skinText.c_str(), password.c_str()) == 0) {
      return Status::InvalidArgument("the engine could not apply the skin file");
    }
    return {};
  }
};

}  // namespace

SkinEngine& SkinEngine::Default() {
  static Win32SkinEngine engine;
  return engine;
}

}  // namespace signmaker::platform
