// WinInetHttpClient::Open on WinInet: a GET whose body a reader thread of the stream's
// own reads ahead of the caller.

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/http_rules.h"
#include "platform/url.h"
#include "platform/win32/internet_request.h"
#include "platform/win32/system_thread.h"
#include "platform/win32/wininet_api.h"
#include "platform/win32/wininet_failure.h"
#include "platform/win32/wininet_http_client.h"
#include "platform/win32/wininet_reply.h"
#include "platform/win32/wininet_session.h"
#include "platform/win32/wininet_wait.h"

namespace signmaker::platform {
namespace {

using win32::DownloadFlags;
using win32::InternetRequest;
using win32::Milliseconds;
using win32::OpenRequest;
using win32::OpenRoot;
using win32::Outcome;
using win32::PreconfiguredAccess;
using win32::ReadArrived;
using win32::SendRequest;
using win32::WinInet;

// An opened GET whose body a thread of its own reads ahead of the caller into a
// bounded buffer, so that a Read waits no longer than the stall time however WinInet
// behaves, and takes at once all that has come (up to its capacity) instead of one
// piece per call. A reader that stops reading stops the transfer once the buffer holds
// ReadAheadLimit bytes.
constexpr std::size_t ReadAheadLimit = 256 * 1024;
constexpr DWORD ReadAheadPiece = 64 * 1024;

struct StreamState {
  InternetRequest request;
  Url url;
  HttpTimeLimits bounds;
  std::shared_ptr<HttpCancellation> cancellation;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::uint8_t> buffer;  // read ahead; bytes from `taken` on are the caller's
  std::size_t taken = 0;
  bool ended = false;        // the body has ended (after the buffered bytes)
  Status failure;            // why a read failed (after the buffered bytes)
  bool readerWaits = false;  // the reader waits for room
  bool callerWaits = false;  // the caller waits for bytes

  std::size_t Unread() const { return buffer.size() - taken; }
};

// Reads the body until it ends, fails or the stream is given up.
void ReaderLoop(const std::shared_ptr<StreamState>& state) {
  std::vector<std::uint8_t> piece(ReadAheadPiece);
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->readerWaits = true;
    state->changed.wait(lock, [&] { return state->request.GivenUp() || state->Unread() < ReadAheadLimit; });
    state->readerWaits = false;
    if (state->request.GivenUp()) break;
    lock.unlock();
    DWORD got = 0;
    const Status read = ReadArrived(state->request, piece.data(), ReadAheadPiece, &got, state->url, state->bounds.stall);
    lock.lock();
    if (state->request.GivenUp()) break;
    if (!read.IsOk()) {
      state->failure = read;
    } else if (got == 0) {
      state->ended = true;
    } else {
      // The bytes taken are dropped once all are taken or they fill the limit, which
      // keeps the buffer under twice the limit and moves each byte at most once.
      if (state->taken == state->buffer.size() || state->taken >= ReadAheadLimit) {
        state->buffer.erase(state->buffer.begin(), state->buffer.begin() + static_cast<std::ptrdiff_t>(state->taken));
        state->taken = 0;
      }
      state->buffer.insert(state->buffer.end(), piece.begin(), piece.begin() + got);
    }
    if (state->callerWaits) state->changed.notify_all();
    if (!state->failure.IsOk() || state->ended) break;
  }
  // Nobody calls on the request any more: its connection goes now.
  lock.unlock();
  state->request.Close();
}

// Gives the request of `state` up and wakes whoever waits on it.
void GiveUpStream(StreamState& state) {
  state.request.GiveUp();
  std::lock_guard lock(state.mutex);
  state.changed.notify_all();
}

class WinInetStream final : public HttpStream {
 public:
  WinInetStream(std::shared_ptr<StreamState> state, Outcome head)
      : state_(std::move(state)),
        head_(std::move(head)),
        clock_(state_->bounds.stall),
        watch_(state_->cancellation, [state = state_] { GiveUpStream(*state); }) {}

  // Gives the request up: the reader makes no further call and closes the handles, or,
  // when none was started, they close with the last hold on the state.
  ~WinInetStream() override { GiveUpStream(*state_); }

  // The body is bounded by its rate, in the time spent waiting here: a read that brings
  // nothing for the stall time fails, and so do fewer than StallRate bytes a second
  // over the stall time (http::StallClock).
  Status Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* count) override {
    *count = 0;
    if (!failure_.IsOk()) return failure_;
    if (IsCancelled(state_->cancellation)) return Fail(http::Cancelled());
    if (capacity == 0) return {};
    if (!readerStarted_) {
      if (!win32::StartSystemThread([state = state_] { ReaderLoop(state); })) {
        return Fail(Status::SystemError("no thread for reading the reply"));
      }
      readerStarted_ = true;
    }
    const std::chrono::milliseconds stall = state_->bounds.stall;
    std::size_t got = 0;
    Status readerFailure;
    clock_.Waiting();
    {
      std::unique_lock lock(state_->mutex);
      state_->callerWaits = true;
      const bool answered = state_->changed.wait_for(lock, stall, [&] {
        return state_->Unread() > 0 || state_->ended || !state_->failure.IsOk() || IsCancelled(state_->cancellation);
      });
      state_->callerWaits = false;
      if (IsCancelled(state_->cancellation)) {
        lock.unlock();
        return Fail(http::Cancelled());
      }
      if (!answered) {
        lock.unlock();
        return Fail(http::Stalled(stall));
      }
      got = std::min(capacity, state_->Unread());
      std::memcpy(buffer, state_->buffer.data() + state_->taken, got);
      state_->taken += got;
      if (got == 0) readerFailure = state_->failure;
      if (state_->readerWaits && state_->Unread() < ReadAheadLimit) state_->changed.notify_all();
    }
    if (!readerFailure.IsOk()) return Fail(readerFailure);
    if (got == 0) {
      // A body that ends before its announced length was cut off.
      if (head_.announced && received_ < *head_.announced) return Fail(http::CutShort(received_, head_.announced));
      return {};
    }
    received_ += static_cast<std::int64_t>(got);
    if (clock_.Received(got)) return Fail(http::Stalled(stall));
    *count = got;
    return {};
  }

  int ReplyStatus() const override { return head_.reply.status; }
  std::optional<Text> ContentLength() const override { return Header("Content-Length"); }
  std::optional<Text> ContentRange() const override { return Header("Content-Range"); }
  std::optional<Text> ContentLocation() const override { return Header("Content-Location"); }

 private:
  std::optional<Text> Header(std::string_view name) const {
    return head_.reply.rawHeaders ? win32::HeaderOf(*head_.reply.rawHeaders, name) : std::nullopt;
  }

  // The stream has failed: its request is given up, and its reader closes the
  // connection. Called without the state's lock.
  Status Fail(Status why) {
    failure_ = std::move(why);
    GiveUpStream(*state_);
    return failure_;
  }

  std::shared_ptr<StreamState> state_;
  const Outcome head_;  // the reply's status and header lines, taken when it was opened
  http::StallClock clock_;
  std::int64_t received_ = 0;
  bool readerStarted_ = false;
  Status failure_;
  // Gives the request up when its cancellation is cancelled.
  HttpCancellation::Watch watch_;
};

}  // namespace

// The request is made with InternetConnectW, HttpOpenRequestW and HttpSendRequestW,
// which is what InternetOpenUrlW does, but without the Accept line that
// InternetOpenUrlW puts in front of the caller's own (the downloader's header block
// has one, which would then go twice).
Status WinInetHttpClient::Open(const Text& url, const Text& headers, const Text& agent, bool followRedirects,
                               std::unique_ptr<HttpStream>* stream,
                               const std::shared_ptr<HttpCancellation>& cancellation) {
  stream->reset();
  if (WinInet() == nullptr) return win32::WinInetMissing();
  const std::optional<Url> parts = ParseUrl(url);
  if (!parts) return IsHttpUrl(url) ? http::HostRefused(url) : http::NotHttpUrl(url);
  if (IsCancelled(cancellation)) return http::Cancelled();
  auto state = std::make_shared<StreamState>();
  state->url = *parts;
  state->bounds = http::TimeLimits();
  state->cancellation = cancellation;
  // The caller's own User-Agent line is the only one sent then.
  const Text rootAgent = http::HeaderValueOf(headers, "User-Agent") ? Text() : agent;
  const DWORD flags = DownloadFlags | (followRedirects ? 0 : INTERNET_FLAG_NO_AUTO_REDIRECT) |
                      (parts->secure ? INTERNET_FLAG_SECURE : 0);
  auto head = std::make_shared<Outcome>();
  // The wait for the headers is bounded as a whole request is; the body that follows
  // only by the stall limit.
  const win32::Waited waited =
      win32::RunWithin(state->bounds.whole, cancellation, [state, head, headers, rootAgent, flags] {
    InternetRequest& internet = state->request;
    head->status = [&]() -> Status {
      if (Status opened = OpenRoot(internet, state->url, state->bounds, rootAgent, PreconfiguredAccess(), nullptr,
                                   nullptr);
          !opened.IsOk()) {
        return opened;
      }
      if (Status opened = OpenRequest(internet, state->url, L"GET", flags); !opened.IsOk()) return opened;
      if (Status sent = SendRequest(internet, state->url, state->bounds, headers, std::nullopt, *head); !sent.IsOk()) {
        return sent;
      }
      DWORD stallMs = Milliseconds(state->bounds.stall);
      WinInet()->InternetSetOptionW(internet.Request(), INTERNET_OPTION_RECEIVE_TIMEOUT, &stallMs, sizeof stallMs);
      return {};
    }();
    // A request that brought no stream is done with.
    if (!head->status.IsOk() || internet.GivenUp()) internet.Close();
  });
  if (waited != win32::Waited::Ended) {
    state->request.GiveUp();
    return win32::NotEnded(waited, state->bounds);
  }
  if (!head->status.IsOk()) return head->status;
  *stream = std::make_unique<WinInetStream>(state, std::move(*head));
  return {};
}

}  // namespace signmaker::platform
