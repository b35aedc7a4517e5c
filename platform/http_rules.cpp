/*
 * Implements the shared wire rules: checks of host names, Content-Length values and ports, request
 * targets, status and header lines, the SIGNMAKER_CONNECT_TO routes, the time limits and the
 * failure statuses. The routes and the limits live in heap objects that are never freed, so
 * threads still running at exit can read them; the routes are parsed once on first use, while the
 * limits sit behind a mutex and are copied out whole.
 */
#include "platform/http_rules.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "text/ascii.h"

namespace signmaker::platform::http {

bool IsPlainHost(std::string_view host) {
  if (host.empty()) return false;
  for (const char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || std::string_view("/?#@\\:[]%").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::optional<std::int64_t> ContentLengthValue(std::string_view value) {
  value = Trimmed(value);
  // At most 18 digits keep the length below 10^18, so length * 10 + digit never overflows
  // std::int64_t; a sign or an inner blank gives nullopt.
  if (value.empty() || value.size() > 18) return std::nullopt;
  std::int64_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return length;
}

std::string RequestTargetOf(std::string_view path, bool encodeHighBytes) {
  path = path.substr(0, path.find('#'));
  // Example: "a b?x#f" becomes "/a%20b?x".
  std::string target = path.empty() || path.front() != '/' ? "/" : "";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || (encodeHighBytes && byte > 0x7F)) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      target += escaped;
    } else {
      target += c;
    }
  }
  return target;
}

int StatusOfLine(std::string_view line) {
  if (!StartsWithNoCase(line, "HTTP/")) return 0;
  const std::size_t space = line.find(' ');
  // The space must be followed by at least three characters: "HTTP/1.1 20" gives 0.
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  int status = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  // A fourth digit or other byte right after the three fails the line: "HTTP/1.1 2000" gives 0,
  // while "HTTP/1.1 200" and "HTTP/1.1 200 OK" give 200.
  if (line.size() > space + 4 && line[space + 4] != ' ' && line[space + 4] != '\r') return 0;
  return status;
}

std::optional<std::string> HeaderValueOf(std::string_view headers, std::string_view name) {
  while (!headers.empty()) {
    // A last line without "\r\n" runs to the end of the block.
    const std::size_t end = std::min(headers.find("\r\n"), headers.size());
    const std::string_view line = headers.substr(0, end);
    // The colon must follow the name directly, so "Content-Length :" does not match; the size test
    // keeps line[name.size()] in range.
    if (line.size() > name.size() && line[name.size()] == ':' && StartsWithNoCase(line, name)) {
      return std::string(Trimmed(line.substr(name.size() + 1)));
    }
    // When end is the block's size, end + 2 passes it; the min keeps remove_prefix in range and
    // ends the loop.
    headers.remove_prefix(std::min(headers.size(), end + 2));
  }
  return std::nullopt;
}

namespace {

// A port of 1 to 65535 written in decimal; 0 otherwise.
int PortOf(std::string_view digits) {
  // At most five digits keep the value within int before the 65535 test; "0" and "65536" both give
  // 0.
  if (digits.empty() || digits.size() > 5) return 0;
  int port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + (c - '0');
  }
  return port <= 65535 ? port : 0;
}

}  // namespace

std::vector<Route> ParseRoutes(std::string_view list) {
  std::vector<Route> routes;
  while (!list.empty()) {
    const std::size_t comma = std::min(list.find(','), list.size());
    std::string_view entry = list.substr(0, comma);
    list.remove_prefix(std::min(list.size(), comma + 1));
    std::vector<std::string_view> fields;
    for (;;) {
      const std::size_t colon = entry.find(':');
      fields.push_back(entry.substr(0, colon));
      if (colon == std::string_view::npos) break;
      entry.remove_prefix(colon + 1);
    }
    if (fields.size() != 4) continue;
    Route route{std::string(fields[0]), PortOf(fields[1]), std::string(fields[2]), PortOf(fields[3])};
    if (IsPlainHost(route.host) && IsPlainHost(route.connectHost) && route.port != 0 && route.connectPort != 0) {
      routes.push_back(std::move(route));
    }
  }
  return routes;
}

const std::vector<Route>& Routes() {
  static const std::vector<Route>* const routes = [] {
    const char* value = std::getenv("SIGNMAKER_CONNECT_TO");
    // An unset variable gives an empty list, so RouteFor finds nothing; later changes to the
    // variable are not seen.
    return new std::vector<Route>(ParseRoutes(value != nullptr ? value : ""));
  }();
  return *routes;
}

const Route* RouteFor(std::string_view host, int port) {
  for (const Route& route : Routes()) {
    // When the list repeats a host and port, the first matching entry wins.
    if (route.port == port && EqualsNoCase(host, route.host)) return &route;
  }
  return nullptr;
}

namespace {

struct Limits {
  std::mutex mutex;
  HttpTimeLimits value;
};
Limits& TheLimits() {
  // Never freed, like the routes, so it outlives static destruction.
  static Limits* const limits = new Limits;
  return *limits;
}

}  // namespace

void SetTimeLimits(const HttpTimeLimits& value) {
  Limits& limits = TheLimits();
  std::lock_guard guard(limits.mutex);
  limits.value = value;
}

HttpTimeLimits TimeLimits() {
  Limits& limits = TheLimits();
  std::lock_guard guard(limits.mutex);
  return limits.value;
}

namespace {

Text Seconds(std::chrono::milliseconds span) {
  const long long ms = span.count();
  char text[32];
  // Whole seconds print without decimals: 20000 ms gives "20 s", 1500 ms gives "1.5 s".
  if (ms % 1000 == 0) {
    std::snprintf(text, sizeof text, "%lld s", ms / 1000);
  } else {
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
  }
  return text;
}

}  // namespace

bool StallClock::Received(std::size_t bytes) {
  // Waiting must come first; the wait and the bytes add up across reads until the window fills.
  waited_ += std::chrono::steady_clock::now() - since_;
  bytes_ += static_cast<std::int64_t>(bytes);
  if (waited_ < window_) return false;
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(waited_).count();
  // Compared in integers: with a 30 s window and 30000 ms waited, fewer than 30,720 bytes means
  // stalled.
  const bool stalled = bytes_ * 1000 < StallRate * waited;
  // Each full window is judged alone, then counting starts over.
  waited_ = {};
  bytes_ = 0;
  return stalled;
}

Status CannotConnect(std::string_view authority, std::string_view detail) {
  Text reason = "cannot connect to " + Text(authority);
  if (!detail.empty()) reason += " (" + Text(detail) + ")";
  return Status::CannotConnect(std::move(reason));
}

Status TimedOut(std::chrono::milliseconds limit) { return Status::TimedOut("timed out after " + Seconds(limit)); }

Status Cancelled() { return Status::Cancelled("given up by the caller"); }

Status Stalled(std::chrono::milliseconds window) {
  return Status::TimedOut("stalled below " + std::to_string(StallRate) + " bytes/s for " + Seconds(window));
}

Status BodyTooLarge() {
  return Status::TooLarge("reply body over the limit of " + std::to_string(ReplyBodyLimit) + " bytes");
}

Status HeadersTooLarge() {
  return Status::TooLarge("reply headers over the limit of " + std::to_string(ReplyHeaderLimit) + " bytes");
}

Status RedirectRefused() { return Status::RedirectRefused("redirect to another scheme than http or https refused"); }

Status CutShort(std::int64_t received, std::optional<std::int64_t> announced) {
  Text reason = "reply cut short after " + std::to_string(received) + " bytes";
  if (announced) reason += " of " + std::to_string(*announced);
  return Status::CutShort(std::move(reason));
}

Status NoReply() { return Status::BadReply("the server closed the connection without a reply"); }

Status NotHttpReply() { return Status::BadReply("the reply is not HTTP"); }

Status TooManyRedirects() { return Status::BadReply("more than " + std::to_string(RedirectLimit) + " redirects"); }

Status NotHttpUrl(std::string_view url) {
  // Only the first 200 characters of the URL go into the message.
  return Status::InvalidArgument("not an http or https URL: " + Text(url.substr(0, 200)));
}

Status HostRefused(std::string_view host) {
  return Status::InvalidArgument("host name refused: " + Text(host.substr(0, 200)));
}

}  // namespace signmaker::platform::http
