// Files and mappings on Windows: CreateFileW for the file, its full length allocated
// and set with SetFileInformationByHandle and SetEndOfFile, CreateFileMappingW for
// the whole file and one MapViewOfFile per view at the 65,536-byte granularity.

#include <windows.h>

#include <utility>

#include "platform/kernel.h"
#include "platform/win32/wide_text.h"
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

  std::unique_ptr<MappedView> MapView(std::int64_t offset, std::size_t length) override {
    if (!mapping_.Valid() || offset < 0 || offset % ViewGranularity != 0 || length == 0) return nullptr;
    if (offset > size_ || static_cast<std::uint64_t>(size_ - offset) < length) return nullptr;
    void* address = MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, static_cast<DWORD>(offset >> 32),
                                  static_cast<DWORD>(offset & 0xFFFFFFFF), length);
    if (address == nullptr) return nullptr;
    return std::make_unique<Win32View>(address);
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

  std::unique_ptr<FileMapping> Map(std::int64_t size) override {
    if (size < 0) return nullptr;
    if (size == 0) {
      if (!SetLength(file_.Get(), 0)) return nullptr;
      return std::make_unique<Win32Mapping>(OwnedHandle(), 0);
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
    if (reserveError == ERROR_DISK_FULL || reserveError == ERROR_HANDLE_DISK_FULL || !SetLength(file_.Get(), size)) {
      SetLength(file_.Get(), 0);
      return nullptr;
    }
    OwnedHandle mapping(CreateFileMappingW(file_.Get(), nullptr, PAGE_READWRITE, static_cast<DWORD>(size >> 32),
                                           static_cast<DWORD>(size & 0xFFFFFFFF), nullptr));
    if (!mapping.Valid()) return nullptr;
    return std::make_unique<Win32Mapping>(std::move(mapping), size);
  }

 private:
  OwnedHandle file_;
};

class Win32Kernel final : public Kernel {
 public:
  // The file is opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), so that a link is
  // seen for what it is and refused, and only then emptied.
  std::unique_ptr<OutputFile> CreateOutputFile(const Text& path) override {
    if (path.empty()) return nullptr;
    OwnedHandle file(CreateFileW(win32::Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid() || !win32::IsRegularFile(file.Get()) || !SetLength(file.Get(), 0)) return nullptr;
    return std::make_unique<Win32File>(std::move(file));
  }
};

}  // namespace

Kernel& Kernel::Default() {
  // Never destroyed: download threads may still use it while the program ends.
  static Kernel* const kernel = new Win32Kernel;
  return *kernel;
}

}  // namespace signmaker::platform
