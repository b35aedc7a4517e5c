#pragma once
// One owner for every kind of handle the system hands out (a kernel object, a window, a
// GDI object, a COM reference, an internet handle, a POSIX file descriptor): it gives
// its handle back exactly once, when it goes or when told to. Each kind is an instance
// of UniqueHandle named beside its backend (platform/win32/win32_handle.h,
// platform/win32/internet_handle.h, platform/linux/file_descriptor.h); this header
// includes no system header, so both backends and the skin engines share it.
//
// A kind is described by its traits:
//   using Handle = ...;               the handle's type
//   static Handle None();             the value held when there is no handle
//   static bool IsNone(Handle);       true for every value that means no handle
//   static bool Close(Handle);        gives a handle back; false when that failed

#include <utility>

namespace signmaker::platform {

template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  // Takes `handle`; a value that means none leaves the owner empty.
  explicit UniqueHandle(Handle handle) : handle_(Normal(handle)) {}
  ~UniqueHandle() { Close(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle Get() const { return handle_; }
  bool Valid() const { return !Traits::IsNone(handle_); }
  explicit operator bool() const { return Valid(); }

  // Gives the handle back now; true when there was none. False when giving it back
  // failed (for a file being written, the last chance to hear of a failed write).
  bool Close() {
    if (!Valid()) return true;
    return Traits::Close(std::exchange(handle_, Traits::None()));
  }
  // Gives back the handle held and takes `handle`.
  void Reset(Handle handle = Traits::None()) {
    Close();
    handle_ = Normal(handle);
  }
  // Lets go of the handle without giving it back: the caller owns what is returned.
  [[nodiscard]] Handle Release() { return std::exchange(handle_, Traits::None()); }
  // For a call that writes a new handle through a pointer: gives back the handle held
  // and returns where the new one goes.
  Handle* Out() {
    Close();
    return &handle_;
  }

 private:
  static Handle Normal(Handle handle) { return Traits::IsNone(handle) ? Traits::None() : handle; }

  Handle handle_ = Traits::None();
};

}  // namespace signmaker::platform
