#pragma once
// An HTTP client whose requests can all be given up at once: it forwards every request
// to another client with its one cancellation attached, so that code that takes an
// HttpClient (a make, say) runs unchanged on a worker thread while another thread may
// give up whatever request it is making:
//
//   auto cancellation = std::make_shared<platform::HttpCancellation>();
//   platform::CancellingHttpClient client(http, cancellation);
//   ... requests through `client` on the worker thread ...
//   cancellation->Cancel();  // any thread

#include <memory>
#include <utility>

#include "platform/http.h"

namespace signmaker::platform {

class CancellingHttpClient final : public HttpClient {
 public:
  // `base` must outlive the client.
  CancellingHttpClient(HttpClient& base, std::shared_ptr<HttpCancellation> cancellation)
      : base_(base), cancellation_(std::move(cancellation)) {}

  // The request goes with this client's cancellation, in place of any it carries.
  Status Send(const HttpRequest& request, HttpReply* reply) override {
    HttpRequest cancellable = request;
    cancellable.cancellation = cancellation_;
    return base_.Send(cancellable, reply);
  }
  Status Get(const Text& url, HttpReply* reply, const std::shared_ptr<HttpCancellation>& = nullptr) override {
    return base_.Get(url, reply, cancellation_);
  }
  Status Open(const Text& url, const Text& headers, const Text& agent, bool followRedirects,
              std::unique_ptr<HttpStream>* stream, const std::shared_ptr<HttpCancellation>& = nullptr) override {
    return base_.Open(url, headers, agent, followRedirects, stream, cancellation_);
  }
  void SetTimeLimits(const HttpTimeLimits& limits) override { base_.SetTimeLimits(limits); }

 private:
  HttpClient& base_;
  const std::shared_ptr<HttpCancellation> cancellation_;
};

}  // namespace signmaker::platform
