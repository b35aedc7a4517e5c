#pragma once
// The libcurl backend of HttpClient. Send and Get are in curl_request.cpp, Open and
// its stream in curl_stream.cpp; each transfer runs on a multi handle of its own
// (curl_transfer.h), whose waits a cancellation breaks off.

#include "platform/http.h"

namespace signmaker::platform {

class CurlHttpClient final : public HttpClient {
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
