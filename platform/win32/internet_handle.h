#pragma once
// The WinInet instance of the one handle owner (platform/unique_handle.h): a root,
// connection or request handle, closed with InternetCloseHandle when it goes, through
// WinInet as the program binds it (platform/win32/wininet_api.h).

#include <windows.h>
#include <wininet.h>

#include "platform/unique_handle.h"
#include "platform/win32/wininet_api.h"

namespace signmaker::platform::win32 {

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static HINTERNET None() { return nullptr; }
  static bool IsNone(HINTERNET handle) { return handle == nullptr; }
  // A handle exists only where WinInet was bound.
  static bool Close(HINTERNET handle) { return WinInet()->InternetCloseHandle(handle) != FALSE; }
};
using InternetHandle = UniqueHandle<InternetHandleTraits>;

}  // namespace signmaker::platform::win32
