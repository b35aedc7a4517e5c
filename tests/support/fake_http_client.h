#pragma once
// The HTTP client of tests: no network. It remembers every call and answers from
// replies that the test queues or sets; with none, each operation gives the result
// of a failed request (no reply, empty bytes, no stream). A test that needs more
// derives from it and overrides only those operations.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace signmaker::fakes {

class FakeHttpClient : public platform::HttpClient {
 public:
  // What was asked, per operation.
  std::vector<platform::HttpRequest> sent;
  std::vector<Text> fetched;
  std::vector<Text> opened;
  std::optional<platform::HttpTimeLimits> limits;
  // Every call in order, as "Send HOSTPATH", "Get URL", "Open URL"; the owner may point
  // it at a log shared with other fakes.
  std::vector<std::string> ownLog;
  std::vector<std::string>* log = &ownLog;

  // The answers when nothing is queued.
  platform::HttpReply sendReply;
  Bytes getReply;

  void QueueSendReply(platform::HttpReply reply) { sendReplies_.push_back(std::move(reply)); }
  // A reply of `body` without reply headers, as the make command's post sees it.
  void QueuePostReply(std::string_view body) { QueueSendReply({BytesFromText(body), std::nullopt}); }
  void QueueGetReply(Bytes bytes) { getReplies_.push_back(std::move(bytes)); }

  platform::HttpReply Send(const platform::HttpRequest& request) override {
    log->push_back("Send " + request.host + request.path);
    sent.push_back(request);
    return Next(sendReplies_, sendReply);
  }
  Bytes Get(const Text& url) override {
    log->push_back("Get " + url);
    fetched.push_back(url);
    return Next(getReplies_, getReply);
  }
  std::unique_ptr<platform::HttpStream> Open(const Text& url, const Text&, const Text&, bool) override {
    log->push_back("Open " + url);
    opened.push_back(url);
    return nullptr;
  }
  void SetTimeLimits(const platform::HttpTimeLimits& value) override { limits = value; }

 private:
  template <typename T>
  static T Next(std::deque<T>& queue, const T& otherwise) {
    if (queue.empty()) return otherwise;
    T next = std::move(queue.front());
    queue.pop_front();
    return next;
  }

  std::deque<platform::HttpReply> sendReplies_;
  std::deque<Bytes> getReplies_;
};

}  // namespace signmaker::fakes
