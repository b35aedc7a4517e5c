// HttpClient::Open on libcurl: a GET whose reply is read piece by piece. The
// transfer runs on a multi handle that only Read pumps, so a reader that stops
// reading stops the transfer too (the body callback pauses it while a piece is
// still unread). No thread of the stream's own runs it: a stream given up while its
// reader waits ends that wait at once; one given up while nobody reads it ends at its
// next Read, or when it is destroyed.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/http_rules.h"
#include "platform/linux/curl_headers.h"
#include "platform/linux/curl_http_client.h"
#include "platform/linux/curl_session.h"
#include "platform/linux/curl_transfer.h"

namespace signmaker::platform {
namespace {

constexpr long ReceiveBufferSize = 65536;

class CurlStream final : public HttpStream {
 public:
  CurlStream(bool followRedirects, std::shared_ptr<HttpCancellation> cancellation)
      : follow_(followRedirects), stall_(http::TimeLimits().stall), transfer_(std::move(cancellation)) {}

  CurlStream(const CurlStream&) = delete;
  CurlStream& operator=(const CurlStream&) = delete;

  // Sends the request and waits for the reply's headers.
  Status Start(const Text& url, const Text& headers, const Text& agent) {
    if (!http::IsHttpUrl(url)) return http::NotHttpUrl(url);
    if (transfer_.Cancelled()) return http::Cancelled();
    easy_ = curl::NewEasyHandle(curl::TimeBound::Stalls);
    if (!easy_) return curl::OutOfMemory();
    CURL* h = easy_.get();

    headers_ = curl::RequestHeaderList(headers);
    if (!headers_) return curl::OutOfMemory();
    curl_slist* grown = curl_slist_append(headers_.get(), "Pragma: no-cache");
    if (grown == nullptr) return curl::OutOfMemory();
    const bool agentInHeaders = http::HeaderValueOf(headers, "User-Agent").has_value();

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get());
    if (!agentInHeaders && !agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, follow_ ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(http::RedirectLimit));
    // Large reads from the socket: fewer calls into the kernel and into OnBody.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, ReceiveBufferSize);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlStream::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlStream::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    if (!transfer_.Start(h)) return curl::OutOfMemory();

    // The wait for the headers is bounded as a whole request is; the body that follows
    // only by the stall limit.
    const auto limit = http::TimeLimits().whole;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Pump([this, deadline] { return headersDone_ || std::chrono::steady_clock::now() >= deadline; });
    if (transfer_.Cancelled()) return http::Cancelled();
    // A transfer that ended after a complete status line still brought a reply.
    if (headersDone_ || (finished_ && !headers_text_.empty() && failure_.IsOk())) return {};
    if (!failure_.IsOk()) return failure_;
    return http::TimedOut(limit);
  }

  // Waits for some bytes, then also takes those that have arrived meanwhile, so that
  // the caller's block is as full as the data allow. The body is bounded by its rate,
  // in the time spent waiting here (http::StallClock).
  Status Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* count) override {
    *count = 0;
    if (capacity == 0) return {};
    clock_.Waiting();
    const auto deadline = std::chrono::steady_clock::now() + stall_;
    Pump([this, deadline] { return Unread() > 0 || std::chrono::steady_clock::now() >= deadline; });
    // Given up: no more bytes, not even those held.
    if (transfer_.Cancelled()) {
      if (failure_.IsOk()) Finish(http::Cancelled());
      return failure_;
    }
    if (Unread() == 0 && !finished_) Finish(http::Stalled(stall_));
    while (*count < capacity) {
      if (Unread() == 0 && (finished_ || !Step() || Unread() == 0)) break;
      const std::size_t taken = std::min(capacity - *count, Unread());
      std::memcpy(buffer + *count, piece_.data() + pieceFrom_, taken);
      pieceFrom_ += taken;
      *count += taken;
    }
    if (*count == 0) return failure_;
    if (clock_.Received(*count)) {
      *count = 0;
      Finish(http::Stalled(stall_));
      return failure_;
    }
    return {};
  }

  std::optional<Text> ContentLength() const override { return http::HeaderValueOf(headers_text_, "Content-Length"); }

  int ReplyStatus() const override { return status_; }

  std::optional<Text> ContentLocation() const override { return http::HeaderValueOf(headers_text_, "Content-Location"); }

  std::optional<Text> ContentRange() const override { return http::HeaderValueOf(headers_text_, "Content-Range"); }

 private:
  std::size_t Unread() const { return piece_.size() - pieceFrom_; }

  // One step of the transfer without waiting: hands over the piece held back, or lets
  // libcurl take in what has arrived. False once the transfer has ended.
  bool Step() {
    if (paused_ && Unread() == 0) {
      paused_ = false;
      // May hand over the held piece at once, through OnBody.
      curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
      return !finished_;
    }
    CURLcode result = CURLE_OK;
    if (transfer_.Step(&result)) return true;
    if (!tooLarge_.IsOk()) {
      Finish(tooLarge_);
    } else if (result == CURLE_OUT_OF_MEMORY) {
      Finish(curl::OutOfMemory());
    } else if (result != CURLE_OK) {
      Finish(curl::FailureOf(easy_.get(), result, curl::TimeBound::Stalls, headersDone_, bodyBytes_));
    } else {
      Finish({});
    }
    return false;
  }

  // Runs the transfer until `ready` holds, the transfer has ended or it is given up.
  template <typename Ready>
  void Pump(Ready ready) {
    while (!ready() && !finished_ && !transfer_.Cancelled()) {
      const bool handingOver = paused_ && Unread() == 0;
      if (!Step() || ready()) break;
      if (!handingOver) transfer_.Wait(std::chrono::milliseconds(100));
    }
  }

  // The transfer has ended; a failed one closes its connection now.
  void Finish(Status outcome) {
    finished_ = true;
    failure_ = std::move(outcome);
    if (!failure_.IsOk()) transfer_.Stop();
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* stream = static_cast<CurlStream*>(self);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      stream->headers_text_.clear();
      stream->status_ = http::StatusOfLine(line);
      stream->headersDone_ = false;
    } else if (line == "\r\n" || line == "\n") {
      const bool interim = stream->status_ < 200;
      const bool followed = stream->follow_ && stream->status_ >= 300 && stream->status_ < 400 &&
                            http::HeaderValueOf(stream->headers_text_, "Location").has_value();
      stream->headersDone_ = !interim && !followed;
      return line.size();
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() + 2 > ReplyHeaderLimit - stream->headers_text_.size()) {
      stream->tooLarge_ = http::HeadersTooLarge();
      return 0;  // ends the transfer
    }
    stream->headers_text_.append(line);
    stream->headers_text_ += "\r\n";
    return size * count;
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* stream = static_cast<CurlStream*>(self);
    // Hold the transfer until the reader has taken the previous piece.
    if (stream->Unread() > 0) {
      stream->paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    stream->headersDone_ = true;
    stream->piece_.assign(data, size * count);
    stream->pieceFrom_ = 0;
    stream->bodyBytes_ += static_cast<std::int64_t>(size * count);
    return size * count;
  }

  const bool follow_;
  const std::chrono::milliseconds stall_;
  http::StallClock clock_{stall_};
  curl::HeaderList headers_;
  curl::EasyHandle easy_;
  curl::Transfer transfer_;  // after easy_: stopped before the handle goes
  std::string headers_text_;  // status line and header lines of the latest reply, each ended by "\r\n"
  int status_ = 0;
  bool headersDone_ = false;
  std::string piece_;  // the latest body piece; bytes from pieceFrom_ on are unread
  std::size_t pieceFrom_ = 0;
  std::int64_t bodyBytes_ = 0;
  bool paused_ = false;
  bool finished_ = false;
  Status tooLarge_;  // a header block passed its limit
  Status failure_;   // why the transfer ended, once it has ended; ok for a whole body
};

}  // namespace

Status CurlHttpClient::Open(const Text& url, const Text& headers, const Text& agent, bool followRedirects,
                            std::unique_ptr<HttpStream>* stream, const std::shared_ptr<HttpCancellation>& cancellation) {
  stream->reset();
  auto opened = std::make_unique<CurlStream>(followRedirects, cancellation);
  Status status = opened->Start(url, headers, agent);
  if (status.IsOk()) *stream = std::move(opened);
  return status;
}

}  // namespace signmaker::platform
