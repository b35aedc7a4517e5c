#pragma once
// The Windows instances of the one handle owner (platform/unique_handle.h): kernel
// objects, windows, menus, global memory, GDI objects and COM references. Internet handles have theirs in
// internet_handle.h, so that only WinInet's users include WinInet.

#include <windows.h>

#include "platform/unique_handle.h"

namespace signmaker::platform::win32 {

// A kernel object (file, mapping, event...): null and INVALID_HANDLE_VALUE both mean none.
struct KernelObjectTraits {
  using Handle = HANDLE;
  static HANDLE None() { return nullptr; }
  static bool IsNone(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE handle) { return ::CloseHandle(handle) != 0; }
};
using OwnedHandle = UniqueHandle<KernelObjectTraits>;

struct WindowTraits {
  using Handle = HWND;
  static HWND None() { return nullptr; }
  static bool IsNone(HWND window) { return window == nullptr; }
  static bool Close(HWND window) { return ::DestroyWindow(window) != 0; }
};
using UniqueWindow = UniqueHandle<WindowTraits>;

struct MenuTraits {
  using Handle = HMENU;
  static HMENU None() { return nullptr; }
  static bool IsNone(HMENU menu) { return menu == nullptr; }
  static bool Close(HMENU menu) { return ::DestroyMenu(menu) != 0; }
};
using UniqueMenu = UniqueHandle<MenuTraits>;

// Memory of GlobalAlloc, as the clipboard takes it.
struct GlobalMemoryTraits {
  using Handle = HGLOBAL;
  static HGLOBAL None() { return nullptr; }
  static bool IsNone(HGLOBAL memory) { return memory == nullptr; }
  static bool Close(HGLOBAL memory) { return ::GlobalFree(memory) == nullptr; }
};
using GlobalMemory = UniqueHandle<GlobalMemoryTraits>;

// A GDI object of type T (a font, brush, bitmap, region...), deleted when it goes.
template <typename T>
struct GdiObjectTraits {
  using Handle = T;
  static T None() { return nullptr; }
  static bool IsNone(T object) { return object == nullptr; }
  static bool Close(T object) { return ::DeleteObject(object) != 0; }
};
template <typename T>
using UniqueGdiObject = UniqueHandle<GdiObjectTraits<T>>;
using UniqueFont = UniqueGdiObject<HFONT>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniqueBitmap = UniqueGdiObject<HBITMAP>;

// One reference to a COM object of interface T, released when it goes.
template <typename T>
struct ComReferenceTraits {
  using Handle = T*;
  static T* None() { return nullptr; }
  static bool IsNone(T* object) { return object == nullptr; }
  static bool Close(T* object) {
    object->Release();
    return true;
  }
};
template <typename T>
using ComRef = UniqueHandle<ComReferenceTraits<T>>;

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
