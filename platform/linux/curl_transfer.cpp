/*
 * Runs one libcurl easy handle on a private multi handle. Start adds the handle and sets a
 * cancellation watch that wakes the multi. Step does non-blocking work and keeps the result once
 * libcurl reports completion. Wait polls, and Stop drops the watch before removing the handle.
 */
#include "platform/linux/curl_transfer.h"

#include <algorithm>

namespace signmaker::platform::curl {

Transfer::Transfer(std::shared_ptr<HttpCancellation> cancellation)
    : cancellation_(std::move(cancellation)), multi_(curl_multi_init()) {}

Transfer::~Transfer() { Stop(); }

bool Transfer::Start(CURL* easy) {
  if (!multi_ || curl_multi_add_handle(multi_.get(), easy) != CURLM_OK) return false;
  easy_ = easy;
  // curl_multi_wakeup may be called from any thread.
  watch_.emplace(cancellation_, [multi = multi_.get()] { curl_multi_wakeup(multi); });
  return true;
}

bool Transfer::Step(CURLcode* result) {
  if (!ended_ && easy_ != nullptr) {
    int running = 0;
    if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
      ended_ = true;
      // A multi-level failure also ends the transfer, reported as CURLE_OUT_OF_MEMORY.
      result_ = CURLE_OUT_OF_MEMORY;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      ended_ = true;
      result_ = message->data.result;
    }
  }
  *result = result_;
  // Before Start, or while running, `*result` is still CURLE_OK.
  return !ended_ && easy_ != nullptr;
}

void Transfer::Wait(std::chrono::milliseconds limit) {
  if (ended_ || easy_ == nullptr) return;
  // A negative limit is clamped, so -5 ms polls with 0 and returns at once.
  curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(std::max<std::int64_t>(0, limit.count())), nullptr);
}

void Transfer::Stop() {
  // No wake-up from here on: the watch goes before the handle it wakes.
  watch_.reset();
  if (easy_ != nullptr) {
    curl_multi_remove_handle(multi_.get(), easy_);
    easy_ = nullptr;
  }
}

}  // namespace signmaker::platform::curl
