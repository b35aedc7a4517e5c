#pragma once
// HTTP transport: the one way the program talks to web servers.
//
// Whatever a server sends is untrusted. No operation throws; all of them may be
// called from any thread. Every request is bounded in time (HttpTimeLimits), every
// reply kept whole is bounded in size (ReplyBodyLimit, ReplyHeaderLimit), and
// redirects are followed to http and https URLs only (a redirect elsewhere is not
// followed: the request fails, or its reply is the redirect itself). A request can be
// given up from another thread (HttpCancellation). One given up, by its caller or at
// its time limit, ends at once: its connection is closed, and no thread goes on
// reading its reply.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/status.h"
#include "platform/types.h"

namespace signmaker::platform {

// The most body bytes that Send and Get keep. A sign picture or a reply page is a
// few hundred KB, a large one some MB; a reply of hundreds of MB is no answer of
// the services the program talks to but a server that sends without end. A reply
// past the limit is a failed request (see Send and Get).
inline constexpr std::size_t ReplyBodyLimit = 16u << 20;

// The most bytes of one reply's status line and header lines together. Real header
// blocks are a few KB; the request routine reads at most 4,999 bytes of them.
inline constexpr std::size_t ReplyHeaderLimit = 64u << 10;

// Time limits of requests.
struct HttpTimeLimits {
  // Connecting, TLS included.
  std::chrono::milliseconds connect{std::chrono::seconds(20)};
  // Send and Get: the whole request, from the start to the last body byte. Open:
  // the wait for the reply's headers. The caller is never held longer (plus the
  // time to close the connection).
  std::chrono::milliseconds whole{std::chrono::seconds(60)};
  // A stream of Open whose body brings fewer than StallRate bytes per second,
  // averaged over this long of the time its reader waits in Read, has stalled: its
  // Read fails (as does a Read that brings nothing for this long). Time in which the
  // reader does not read (a paused download) does not count. Bodies of Open may be
  // large and take long, so they have this limit instead of `whole`.
  std::chrono::milliseconds stall{std::chrono::seconds(30)};
};

// Bytes per second below which a stream of Open has stalled (HttpTimeLimits::stall).
inline constexpr std::int64_t StallRate = 1024;

// Gives up requests from another thread. Every request that carries the object is
// given up when Cancel is called: one in progress ends at once with Cancelled, closing
// its connection and ending the thread that made its blocking calls; one started
// afterwards fails with Cancelled without connecting. Shared (std::shared_ptr) between
// the thread that cancels and the requests.
class HttpCancellation {
 public:
  HttpCancellation() = default;
  HttpCancellation(const HttpCancellation&) = delete;
  HttpCancellation& operator=(const HttpCancellation&) = delete;

  // Gives up every request that carries this object, now and later. Any thread; it
  // returns at once and never waits for a request to end.
  void Cancel();
  // True once Cancel has been called. Any thread.
  bool IsCancelled() const { return cancelled_.load(); }

  // For the HTTP clients: while a Watch lives, `onCancel` runs once when its
  // cancellation is cancelled, on the cancelling thread (or at once, on the thread
  // making the Watch, when it was cancelled before). It runs under a lock of the
  // cancellation, so it must return at once and must not call into the cancellation;
  // and a Watch must not be destroyed under a lock that `onCancel` takes. Once the
  // Watch is destroyed, `onCancel` is neither running nor run again. A null
  // cancellation watches nothing.
  class Watch {
   public:
    Watch(std::shared_ptr<HttpCancellation> cancellation, std::function<void()> onCancel);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    std::shared_ptr<HttpCancellation> cancellation_;
    std::uint64_t id_ = 0;
  };

 private:
  std::mutex mutex_;
  std::atomic<bool> cancelled_{false};
  std::uint64_t lastId_ = 0;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> watchers_;
};

// True when `cancellation` is there and cancelled.
inline bool IsCancelled(const std::shared_ptr<HttpCancellation>& cancellation) {
  return cancellation != nullptr && cancellation->IsCancelled();
}

// One request as the form-posting routine sends it.
struct HttpRequest {
  Text verb = "GET";            // request-line verb, sent as given
  Text host;                    // connect to this host ...
  int port = 80;                // ... on this port (outside 1 to 65535: 80, or 443 when secure)
  Text path = "/";              // request target, query included, sent as given but for a fragment
                                // (not sent), spaces and control bytes, and non-ASCII bytes before
                                // the query (percent-encoded)
  bool secure = false;          // TLS with certificate and host-name checks
  Text agent;                   // User-Agent (up to a line break), unless `headers` carries a User-Agent line of its own
  Text headers;                 // header lines separated by "\r\n", no trailing line break, sent in this order
  std::optional<Bytes> body;    // sent with a Content-Length when present (even when empty)
  bool useCookieStore = true;   // true: the process-wide cookie store adds and keeps cookies; false: none at all
  bool followRedirects = true;  // redirects are followed, http to https included
  std::optional<Text> proxy;    // present: plain-HTTP requests go through this "host:port" proxy
  std::shared_ptr<HttpCancellation> cancellation;  // present: the request is given up when it is cancelled
};

struct HttpReply {
  int status = 0;                 // the final reply's status code; 0 when no reply came
  Bytes body;                     // the body bytes received
  std::optional<Text> rawHeaders; // the final reply's status line and header lines, each ended by
                                  // "\r\n", then an empty line; nullopt when no reply came
  bool opened = false;            // the request was opened and its sending tried, whatever came
                                  // of it; false when it failed before (a host or URL refused,
                                  // no client library or handle, given up before it began)
};

// A reply being read: the request has been sent and the reply's headers have arrived.
// Destroying it closes the request.
class HttpStream {
 public:
  virtual ~HttpStream() = default;

  // Reads up to `capacity` body bytes into `buffer`, blocking until some arrive, and
  // sets `*count` to their number: 0 at the end of the body. On failure `*count` is 0
  // and the status says why: CutShort (the body ended before its announced length),
  // TimedOut (it stalled), CannotConnect (the connection broke), Cancelled (the stream's
  // cancellation was cancelled). A stream that fails closes its connection at once.
  // After a failure every further Read fails the same way. One thread at a time.
  virtual Status Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* count) = 0;

  // The final reply's status code (200, 206, 404, ...); 0 when its status line holds none.
  virtual int ReplyStatus() const = 0;

  // The value of the reply's Content-Length line, trimmed; nullopt when it has none.
  // (http::ContentLengthValue reads it.)
  virtual std::optional<Text> ContentLength() const = 0;

  // The value of the reply's Content-Range line, trimmed; nullopt when it has none.
  virtual std::optional<Text> ContentRange() const = 0;

  // The value of the reply's Content-Location line, trimmed; nullopt when it has none.
  virtual std::optional<Text> ContentLocation() const = 0;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Sends `request` and reads the whole reply into `*reply`, whatever its status code.
  // On failure `*reply` is empty (status 0, no body, no raw headers; `opened` says
  // whether the request got as far as its sending) and the status
  // says why: InvalidArgument (a host that cannot be named in a URL), CannotConnect,
  // TimedOut (the request passed its time limit), TooLarge (the body passed
  // ReplyBodyLimit or the header block ReplyHeaderLimit), RedirectRefused (a redirect
  // to a scheme other than http and https was to be followed), CutShort (the reply
  // ended before its announced length), BadReply (no HTTP reply came), Cancelled (the
  // request's cancellation was cancelled, before the request or during it). A request
  // that fails or is given up has closed its connection when Send returns.
  virtual Status Send(const HttpRequest& request, HttpReply* reply) = 0;

  // Plain GET of `url` (no cookies or form of the caller's), redirects followed. Fills
  // `*reply` (raw headers included) whatever the status code; on failure it is empty
  // and the status says why, as for Send (InvalidArgument: no http or https URL). Given
  // up when `cancellation` (may be null) is cancelled.
  virtual Status Get(const Text& url, HttpReply* reply,
                     const std::shared_ptr<HttpCancellation>& cancellation = nullptr) = 0;

  // GET of `url` with `headers` ("\r\n"-separated lines, no trailing break) and the
  // User-Agent `agent` (unless the headers carry one), then a "Pragma: no-cache" line;
  // no cache, no cookie store.
  // Returns once the reply's headers have arrived, with `*stream` set; any status is
  // returned, the caller examines it. On failure `*stream` is null and the status says
  // why, as for Send (TooLarge: the header block passed ReplyHeaderLimit). Given up,
  // the wait for the headers and the stream's reads alike, when `cancellation` (may be
  // null) is cancelled.
  virtual Status Open(const Text& url, const Text& headers, const Text& agent, bool followRedirects,
                      std::unique_ptr<HttpStream>* stream,
                      const std::shared_ptr<HttpCancellation>& cancellation = nullptr) = 0;

  // Replaces the time limits of the requests started from now on.
  virtual void SetTimeLimits(const HttpTimeLimits& limits) = 0;

  // The process's client. It is never destroyed, so that download threads that
  // outlive the program's end may still use it.
  static HttpClient& Default();
};

}  // namespace signmaker::platform
