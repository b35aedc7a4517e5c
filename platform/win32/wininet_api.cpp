#include "platform/win32/wininet_api.h"

namespace signmaker::platform::win32 {
namespace {

template <typename Entry>
bool Bind(HMODULE module, const char* name, Entry& entry) {
  entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  return entry != nullptr;
}

const WinInetApi* Load() {
  const HMODULE module = ::LoadLibraryExW(L"wininet.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  auto* api = new WinInetApi;
  api->module = module;
  const bool bound = Bind(module, "InternetOpenW", api->InternetOpenW) &&
                     Bind(module, "InternetConnectW", api->InternetConnectW) &&
                     Bind(module, "HttpOpenRequestW", api->HttpOpenRequestW) &&
                     Bind(module, "HttpAddRequestHeadersW", api->HttpAddRequestHeadersW) &&
                     Bind(module, "HttpSendRequestW", api->HttpSendRequestW) &&
                     Bind(module, "HttpQueryInfoW", api->HttpQueryInfoW) &&
                     Bind(module, "InternetReadFile", api->InternetReadFile) &&
                     Bind(module, "InternetQueryDataAvailable", api->InternetQueryDataAvailable) &&
                     Bind(module, "InternetQueryOptionW", api->InternetQueryOptionW) &&
                     Bind(module, "InternetSetOptionW", api->InternetSetOptionW) &&
                     Bind(module, "InternetCloseHandle", api->InternetCloseHandle) &&
                     Bind(module, "InternetGetConnectedState", api->InternetGetConnectedState) &&
                     Bind(module, "InternetSetStatusCallbackW", api->InternetSetStatusCallbackW);
  if (!bound) {
    delete api;
    ::FreeLibrary(module);
    return nullptr;
  }
  return api;
}

}  // namespace

const WinInetApi* WinInet() {
  static const WinInetApi* const api = Load();
  return api;
}

}  // namespace signmaker::platform::win32
