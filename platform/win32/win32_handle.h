#pragma once
// An owned kernel handle, closed when its owner goes.

#include <windows.h>

#include <utility>

namespace signmaker::platform::win32 {

class OwnedHandle {
 public:
  OwnedHandle() = default;
  // Takes `handle`; INVALID_HANDLE_VALUE and null both mean none.
  explicit OwnedHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != nullptr; }
  // Closes the handle; false when closing failed.
  bool Close() {
    if (handle_ == nullptr) return true;
    return CloseHandle(std::exchange(handle_, nullptr)) != 0;
  }

 private:
  HANDLE handle_ = nullptr;
};

// True when `file` is an ordinary file on a disk: no folder, device, pipe or
// reparse point (a symbolic link or junction opened as itself).
inline bool IsRegularFile(HANDLE file) {
  if (GetFileType(file) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return false;
  constexpr DWORD NotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return (information.dwFileAttributes & NotRegular) == 0;
}

}  // namespace signmaker::platform::win32
