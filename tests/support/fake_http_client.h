#pragma once
// The HTTP client of tests: no network. It remembers every call and answers from
// replies that the test queues or sets; with none, each operation fails as a refused
// connection does (no reply, no stream). A test that needs more derives from it and
// overrides only those operations.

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

  // One answer: a reply, or the status of a failed request, which was opened (its
  // sending tried, as when the connection is refused) unless `opened` says otherwise.
  struct Answer {
    platform::Status status;
    platform::HttpReply reply;
    bool opened = true;
  };
  // The answers when nothing is queued.
  Answer sendAnswer{Refused(), {}};
  Answer getAnswer{Refused(), {}};

  static platform::Status Refused() { return platform::Status::CannotConnect("refused by the fake"); }

  void QueueSendReply(platform::HttpReply reply) { sendAnswers_.push_back({{}, std::move(reply)}); }
  void QueueSendFailure(platform::Status status, bool opened = true) {
    sendAnswers_.push_back({std::move(status), {}, opened});
  }
  // A 200 reply of `body` with its header block, as the make command's post sees it.
  void QueuePostReply(std::string_view body, int status = 200) {
    QueueSendReply({status, BytesFromText(body), "HTTP/1.1 " + std::to_string(status) + " X\r\n\r\n"});
  }
  // A reply of `bytes` with `status` to a Get.
  void QueueGetReply(Bytes bytes, int status = 200) { getAnswers_.push_back({{}, {status, std::move(bytes), {}}}); }
  void QueueGetFailure(platform::Status status) { getAnswers_.push_back({std::move(status), {}}); }

  platform::Status Send(const platform::HttpRequest& request, platform::HttpReply* reply) override {
    log->push_back("Send " + request.url.host + request.url.path);
    sent.push_back(request);
    return Answered(sendAnswers_, sendAnswer, reply);
  }
  platform::Status Get(const Text& url, platform::HttpReply* reply,
                       const std::shared_ptr<platform::HttpCancellation>& = nullptr) override {
    log->push_back("Get " + url);
    fetched.push_back(url);
    return Answered(getAnswers_, getAnswer, reply);
  }
  platform::Status Open(const Text& url, const Text&, const Text&, bool, std::unique_ptr<platform::HttpStream>* stream,
                        const std::shared_ptr<platform::HttpCancellation>& = nullptr) override {
    log->push_back("Open " + url);
    opened.push_back(url);
    stream->reset();
    return Refused();
  }
  void SetTimeLimits(const platform::HttpTimeLimits& value) override { limits = value; }

 private:
  static platform::Status Answered(std::deque<Answer>& queue, const Answer& otherwise, platform::HttpReply* reply) {
    Answer next = otherwise;
    if (!queue.empty()) {
      next = std::move(queue.front());
      queue.pop_front();
    }
    *reply = std::move(next.reply);
    reply->opened = next.opened;
    return next.status;
  }

  std::deque<Answer> sendAnswers_;
  std::deque<Answer> getAnswers_;
};

}  // namespace signmaker::fakes
