/*
 * Wraps the window system's handles in move-only owners. UniqueHandle holds one handle of type H
 * and calls its Release function whenever the handle is replaced, reset or destroyed. The aliases
 * below pick DestroyWindow for windows and DeleteObject for fonts, brushes and bitmaps.
 */
#pragma once
// Owners of the window system's handles: each releases its handle exactly once.

#include <windows.h>

#include <utility>

namespace signmaker::platform::win32 {

// Owns a handle of type H that `Release` gives back.
template <typename H, void (*Release)(H)>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  // Moving leaves the source null, so only the new owner ever releases the handle.
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // The self check keeps a self-move from releasing the very handle it would then keep.
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  H Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // A null handle is never passed to Release, so resetting an empty or moved-from owner does
  // nothing.
  void Reset(H handle = nullptr) {
    if (handle_ != nullptr) Release(handle_);
    handle_ = handle;
  }

 private:
  H handle_ = nullptr;
};

inline void DestroyWindowHandle(HWND window) { ::DestroyWindow(window); }
template <typename T>
void DeleteGdiObject(T object) {
  ::DeleteObject(object);
}

using UniqueWindow = UniqueHandle<HWND, DestroyWindowHandle>;
using UniqueFont = UniqueHandle<HFONT, DeleteGdiObject<HFONT>>;
using UniqueBrush = UniqueHandle<HBRUSH, DeleteGdiObject<HBRUSH>>;
using UniqueBitmap = UniqueHandle<HBITMAP, DeleteGdiObject<HBITMAP>>;

}  // namespace signmaker::platform::win32
