#pragma once
// The WinInet backend of HttpClient. Routing (SIGNMAKER_CONNECT_TO, platform/http_rules.h):
// a request for a routed host is connected to its route with InternetConnect and keeps
// its request target and its Host line ("Host: HOST", or "HOST:PORT" for a port other
// than the scheme's).

#include "platform/http.h"

namespace signmaker::platform {

class WinInetHttpClient final : public HttpClient {
 public:
  Status Send(const HttpRequest& request, HttpReply* reply) override;
  Status Get(const Text& url, HttpReply* reply,
             const std::shared_ptr<HttpCancellation>& cancellation = nullptr) override;
  Status Open(const Text& url, const Text& headers, const Text& agent, bool followRedirects,
              std::unique_ptr<HttpStream>* stream,
              const std::shared_ptr<HttpCancellation>& cancellation = nullptr) override;
  void SetTimeLimits(const HttpTimeLimits& limits) override;
};

}  // namespace signmaker::platform
