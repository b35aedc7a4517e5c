#include "platform/http.h"
#include "platform/win32/wininet_http_client.h"

namespace signmaker::platform {

HttpClient& HttpClient::Default() {
  // Never destroyed: detached download threads may still use it while the program ends.
  static HttpClient* const client = new WinInetHttpClient;
  return *client;
}

}  // namespace signmaker::platform
