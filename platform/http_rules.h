#pragma once
// The rules both HTTP clients keep alike: what a host name, a request target and a
// Content-Length may be, how far redirects are followed, how SIGNMAKER_CONNECT_TO routes
// requests, how a reply's status line and header lines are read, the time limits in
// force, and the statuses that say why a request failed. Plain functions over ASCII
// wire text; any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http.h"
#include "platform/status.h"

namespace signmaker::platform::http {

// Redirects followed at most, as a browser would.
inline constexpr int RedirectLimit = 20;

// True when `text` begins with `prefix`, ASCII letters compared without case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// `text` without spaces, tabs and line breaks at either end.
std::string_view Trimmed(std::string_view text);

// True for an http or https URL, and for a URL without a scheme (plain HTTP).
bool IsHttpUrl(std::string_view url);

// The "host:port" of an http or https URL, for saying where a request went.
std::string AuthorityOf(std::string_view url);

// A host name that cannot change the meaning of the URL or request built around it:
// not empty, printable ASCII, none of "/?#@\:[]%".
bool IsPlainHost(std::string_view host);

// The number a Content-Length value writes (surrounding blanks allowed, at most 18
// digits, no sign); nullopt when it is empty or not such a number.
std::optional<std::int64_t> ContentLengthValue(std::string_view value);

// `path` as the target of a request line: a fragment left out, a "/" put before it
// where it has none, and spaces and control bytes percent-encoded, as are the bytes
// above 0x7E when `encodeHighBytes` holds; every other byte goes as given.
std::string RequestTargetOf(std::string_view path, bool encodeHighBytes);

// "HTTP/1.1 206 Partial Content" -> 206; 0 when the line holds no three-digit status.
int StatusOfLine(std::string_view line);

// The value of the first line called `name` in `headers` ("\r\n"-separated lines, the
// name compared without case), trimmed; nullopt when there is none.
std::optional<std::string> HeaderValueOf(std::string_view headers, std::string_view name);

// One entry of SIGNMAKER_CONNECT_TO, curl's --connect-to form
// HOST:PORT:CONNECT_HOST:CONNECT_PORT: a request for HOST on PORT is connected to
// CONNECT_HOST on CONNECT_PORT and keeps its URL and Host line.
struct Route {
  std::string host;
  int port = 0;
  std::string connectHost;
  int connectPort = 0;
};

// The routes of a comma-separated list of entries; an entry that is not of that form
// (four fields, plain host names, ports from 1 to 65535) is left out.
std::vector<Route> ParseRoutes(std::string_view list);

// The routes of the process's SIGNMAKER_CONNECT_TO, read once. Never destroyed, so
// that threads still running while the program ends may use them.
const std::vector<Route>& Routes();

// The route for `host` (without case) on `port`; null when there is none.
const Route* RouteFor(std::string_view host, int port);

// The rate by which the body of a stream of Open is bounded: it has stalled when, over
// HttpTimeLimits::stall of the time its reader has spent waiting in Read, fewer than
// StallRate bytes a second came. The clock runs only while the reader waits, so that a
// reader that stops reading for a while (a paused download) does not stall its stream.
// One reader's thread.
class StallClock {
 public:
  explicit StallClock(std::chrono::milliseconds window) : window_(window) {}
  // The reader begins to wait.
  void Waiting() { since_ = std::chrono::steady_clock::now(); }
  // The reader stops waiting with `bytes` more; true when the body has stalled.
  bool Received(std::size_t bytes);

 private:
  std::chrono::milliseconds window_;
  std::chrono::steady_clock::time_point since_;
  std::chrono::steady_clock::duration waited_{};  // in the current window
  std::int64_t bytes_ = 0;                        // in the current window
};

// The time limits of the requests started from now on (HttpClient::SetTimeLimits).
// Never destroyed, so that threads still running while the program ends may read them.
void SetTimeLimits(const HttpTimeLimits& limits);
HttpTimeLimits TimeLimits();

// Why a request failed, in the same words on both clients.
Status CannotConnect(std::string_view authority, std::string_view detail);
Status TimedOut(std::chrono::milliseconds limit);
Status Cancelled();
Status Stalled(std::chrono::milliseconds window);
Status BodyTooLarge();
Status HeadersTooLarge();
Status RedirectRefused();
Status CutShort(std::int64_t received, std::optional<std::int64_t> announced);
Status NoReply();
Status NotHttpReply();
Status TooManyRedirects();
Status NotHttpUrl(std::string_view url);
Status HostRefused(std::string_view host);

}  // namespace signmaker::platform::http
