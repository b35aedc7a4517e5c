#pragma once
// WinInet's entry points, bound at run time from the system folder alone. A DLL of
// that name placed beside the program (in a downloads folder, say) is never loaded:
// the program does not import WinInet, and this binding names the system folder.

#include <windows.h>
#include <wininet.h>

namespace signmaker::platform::win32 {

struct WinInetApi {
  decltype(&::InternetOpenW) InternetOpenW = nullptr;
  decltype(&::InternetConnectW) InternetConnectW = nullptr;
  decltype(&::HttpOpenRequestW) HttpOpenRequestW = nullptr;
  decltype(&::HttpAddRequestHeadersW) HttpAddRequestHeadersW = nullptr;
  decltype(&::HttpSendRequestW) HttpSendRequestW = nullptr;
  decltype(&::HttpQueryInfoW) HttpQueryInfoW = nullptr;
  decltype(&::InternetReadFile) InternetReadFile = nullptr;
  decltype(&::InternetQueryDataAvailable) InternetQueryDataAvailable = nullptr;
  decltype(&::InternetQueryOptionW) InternetQueryOptionW = nullptr;
  decltype(&::InternetSetOptionW) InternetSetOptionW = nullptr;
  decltype(&::InternetCloseHandle) InternetCloseHandle = nullptr;
  decltype(&::InternetGetConnectedState) InternetGetConnectedState = nullptr;
  decltype(&::InternetSetStatusCallbackW) InternetSetStatusCallbackW = nullptr;
  HMODULE module = nullptr;  // for the texts of WinInet's own error codes
};

// WinInet from the system folder, bound at the first call; null when it cannot be
// loaded or lacks an entry point. Never unloaded or destroyed, so that threads still
// running while the program ends may use it. Any thread.
const WinInetApi* WinInet();

}  // namespace signmaker::platform::win32
