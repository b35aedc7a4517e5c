#pragma once
// The WinInet backend of HttpClient.
//
// Routing: the environment variable SIGNMAKER_CONNECT_TO, read once, holds
// comma-separated entries HOST:PORT:CONNECT_HOST:CONNECT_PORT. A request for HOST on
// PORT is connected to CONNECT_HOST:CONNECT_PORT instead, keeping its request target
// and its Host line ("Host: HOST", or "HOST:PORT" for a port other than the scheme's);
// a routed Open is made with InternetConnect and HttpOpenRequest instead of
// InternetOpenUrl, with the same flags. The end-to-end tests reach the stand-in
// services on loopback so; it is not user configuration.

#include "platform/http.h"

namespace signmaker::platform {

class WinInetHttpClient final : public HttpClient {
 public:
  HttpReply Send(const HttpRequest& request) override;
  Bytes Get(const Text& url) override;
  std::unique_ptr<HttpStream> Open(const Text& url, const Text& headers, const Text& agent,
                                   bool followRedirects) override;
  void SetTimeLimits(const HttpTimeLimits& limits) override;
};

}  // namespace signmaker::platform
