// Files and mappings on Windows: CreateFileW for the file, its full length allocated
// and set with SetFileInformationByHandle and SetEndOfFile, CreateFileMappingW for
// the whole file and one MapViewOfFile per view at the 65,536-byte granularity; the
// file renamed or removed through its own handle at the end. Threads are the system's
// own (system_thread.h).

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/kernel.h"
#include "platform/paths.h"
#include "platform/win32/file_by_handle.h"
#include "platform/win32/system_thread.h"
#include "platform/win32/system_error.h"
#include "platform/win32/win32_handle.h"

namespace signmaker::platform {
namespace {

using win32::OwnedHandle;

class Win32View final : public MappedView {
 public:
  explicit Win32View(void* address) : address_(address) {}
  ~Win32View() override { UnmapViewOfFile(address_); }
  Win32View(const Win32View&) = delete;
  Win32View& operator=(const Win32View&) = delete;

  std::uint8_t* Data() override { return static_cast<std::uint8_t*>(address_); }

 private:
  void* address_;
};

// The mapping object keeps the file's data alive on its own; views keep the mapping
// alive on their own, so the three may be closed in any order.
class Win32Mapping final : public FileMapping {
 public:
  Win32Mapping(OwnedHandle mapping, std::int64_t size) : mapping_(std::move(mapping)), size_(size) {}

  Status MapView(std::int64_t offset, std::size_t length, std::unique_ptr<MappedView>* view) override {
    view->reset();
    // No view fits in an empty file, the one kind without a mapping object.
    if (Status range = CheckViewRange(offset, length, size_); !range.IsOk()) return range;
    void* address = MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, static_cast<DWORD>(offset >> 32),
                                  static_cast<DWORD>(offset & 0xFFFFFFFF), length);
    if (address == nullptr) return win32::ErrorStatus(GetLastError());
    *view = std::make_unique<Win32View>(address);
    return {};
  }

 private:
  OwnedHandle mapping_;  // none for an empty file, which the system does not map
  std::int64_t size_;
};

bool SetLength(HANDLE file, std::int64_t size) {
  LARGE_INTEGER position;
  position.QuadPart = size;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

class Win32File final : public OutputFile {
 public:
  explicit Win32File(OwnedHandle file) : file_(std::move(file)) {}

  Status Map(std::int64_t size, std::unique_ptr<FileMapping>* mapping) override {
    mapping->reset();
    if (size < 0) return Status::InvalidArgument("a negative size");
    if (size == 0) {
      if (!SetLength(file_.Get(), 0)) return win32::ErrorStatus(GetLastError());
      *mapping = std::make_unique<Win32Mapping>(OwnedHandle(), 0);
      return {};
    }
    // The disk space is reserved first, so that a full disk fails here and not in
    // the middle of a download; then the length is set, which on NTFS allocates the
    // space as well. A file system that cannot reserve space ahead (Wine's) only
    // refuses a reservation for want of room.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    const bool reserved =
        SetFileInformationByHandle(file_.Get(), FileAllocationInfo, &allocation, sizeof allocation) != 0;
    const DWORD reserveError = reserved ? ERROR_SUCCESS : GetLastError();
    if (reserveError == ERROR_DISK_FULL || reserveError == ERROR_HANDLE_DISK_FULL) {
      SetLength(file_.Get(), 0);
      return Status::NoSpace("no room on the disk for " + std::to_string(size) + " bytes");
    }
    if (!SetLength(file_.Get(), size)) {
      const Status failed = win32::ErrorStatus(GetLastError());
      SetLength(file_.Get(), 0);
      return failed;
    }
    OwnedHandle made(CreateFileMappingW(file_.Get(), nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                        static_cast<DWORD>(size & 0xFFFFFFFF), nullptr));
    if (!made.Valid()) return win32::ErrorStatus(GetLastError());
    *mapping = std::make_unique<Win32Mapping>(std::move(made), size);
    return {};
  }

  // Renamed through the file's own handle, so the file renamed is this one whatever
  // its name now names; a link at the new name is replaced, never followed.
  Status Publish(const Path& path) override { return win32::RenameByHandle(file_.Get(), path.Native()); }

  // Marked for deletion through its own handle; it goes when the handle closes.
  Status Discard() override { return win32::DeleteByHandle(file_.Get()); }

 private:
  OwnedHandle file_;
};

class Win32Kernel final : public Kernel {
 public:
  // The file is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), so that a link is
  // seen for what it is and refused, and only then emptied. Nobody else may rename or
  // remove it while it is open (no delete sharing).
  Status CreateOutputFile(const Path& path, std::unique_ptr<OutputFile>* file) override {
    file->reset();
    if (path.Empty()) return Status::InvalidArgument("an empty path");
    const std::wstring& name = path.Native();
    OwnedHandle opened(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!opened.Valid()) return win32::OpenFailure(name.c_str(), GetLastError());
    if (!win32::IsRegularFile(opened.Get())) return Status::NotRegularFile("not a regular file");
    if (!SetLength(opened.Get(), 0)) return win32::ErrorStatus(GetLastError());
    *file = std::make_unique<Win32File>(std::move(opened));
    return {};
  }

  Status FreeSpace(const Path& path, std::uint64_t* bytes) override {
    *bytes = 0;
    const Path folder = FolderOf(path);
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(folder.Empty() ? nullptr : folder.Native().c_str(), &available, nullptr, nullptr)) {
      return win32::ErrorStatus(GetLastError());
    }
    *bytes = available.QuadPart;
    return {};
  }

  bool StartThread(std::function<void()> work) override { return win32::StartSystemThread(std::move(work)); }

  void Sleep(std::chrono::milliseconds span) override {
    ::Sleep(static_cast<DWORD>(std::clamp<std::int64_t>(span.count(), 0, 0x7FFFFFFF)));
  }
};

}  // namespace

Kernel& Kernel::Default() {
  // Never destroyed: download threads may still use it while the program ends.
  static Kernel* const kernel = new Win32Kernel;
  return *kernel;
}

}  // namespace signmaker::platform
