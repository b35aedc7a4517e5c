#include "platform/http.h"
#include "platform/linux/curl_http_client.h"

namespace signmaker::platform {

HttpClient& HttpClient::Default() {
  // Never destroyed: detached download threads may still use it while the program ends.
  static HttpClient* const client = new CurlHttpClient;
  return *client;
}

}  // namespace signmaker::platform
