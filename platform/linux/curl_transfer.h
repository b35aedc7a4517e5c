#pragma once
// One libcurl transfer on a multi handle of its own, driven by its caller: so that the
// caller decides when it waits, and a cancellation of the request (HttpCancellation)
// breaks off a wait at once, from any thread.

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>

#include "platform/http.h"

namespace signmaker::platform::curl {

class Transfer {
 public:
  // `cancellation` may be null.
  explicit Transfer(std::shared_ptr<HttpCancellation> cancellation);
  // Stops the transfer (Stop).
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Starts the transfer of `easy`, which must outlive the Transfer; false when libcurl
  // cannot (out of memory).
  bool Start(CURL* easy);

  // Lets libcurl do what it can without waiting. False once the transfer has ended;
  // `*result` then says how.
  bool Step(CURLcode* result);

  // Waits until the transfer has something to do, `limit` has passed or the request is
  // cancelled.
  void Wait(std::chrono::milliseconds limit);

  // True once the request's cancellation has been cancelled. Any thread.
  bool Cancelled() const { return IsCancelled(cancellation_); }

  // Ends the transfer where it is: a transfer that has not ended closes its connection.
  // No further Step or Wait. Idempotent.
  void Stop();

 private:
  struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
  };

  const std::shared_ptr<HttpCancellation> cancellation_;
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  CURL* easy_ = nullptr;  // while it is on multi_
  bool ended_ = false;
  CURLcode result_ = CURLE_OK;
  // Wakes a Wait when the request is cancelled; goes before multi_.
  std::optional<HttpCancellation::Watch> watch_;
};

}  // namespace signmaker::platform::curl
