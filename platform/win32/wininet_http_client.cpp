// HttpClient on WinInet. Send follows the system's request routine: InternetOpenW with
// the agent and the proxy mode, InternetConnectW, HttpOpenRequestW with the flag word,
// HttpSendRequestW with the caller's header text and body, InternetReadFile in blocks
// of 1024 bytes until 0, the raw reply headers, then the handles closed request,
// connection, root. Get and Open are GETs with the downloader's flags (fresh copy, no
// cache write, pragma no-cache), on a root handle whose access type the connected
// state's proxy flag chooses.
//
// Time limits: WinInet's connect, send and receive time-outs; and the blocking calls of
// a request run on a thread of their own (RunWithin), which the caller waits for only
// until the request's limit. When the limit passes, the caller closes the root handle,
// which on Windows cancels the blocking call and every handle below the root, and goes
// on; the handles are that thread's to leave alone then. Wine's WinInet neither keeps
// its time-outs before the reply nor cancels on closing, so there the thread ends only
// when the server lets go, but the caller is not held.

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http_wire_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wininet_http_client.h"

namespace signmaker::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex limits_mutex;
HttpTimeLimits limits;

HttpTimeLimits TimeLimits() {
  std::lock_guard guard(limits_mutex);
  return limits;
}

// Block size of the request routine's reads.
constexpr DWORD ReadBlock = 1024;

// The three handles of one request, shared by the caller and the thread that makes
// the request's blocking calls. Until the caller gives up on the request, that thread
// closes them (request, connection, root); once it has given up, it has closed the
// root, with which the others went, and nothing is closed again.
class Handles {
 public:
  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  ~Handles() { CloseAll(); }

  // Takes the root handle; false (and the handle closed) when the caller has given up.
  bool SetRoot(HINTERNET handle) {
    std::lock_guard lock(mutex_);
    if (abandoned_) {
      if (handle != nullptr) InternetCloseHandle(handle);
      return false;
    }
    root_ = handle;
    return handle != nullptr;
  }
  HINTERNET Root() const { return root_; }
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;

  // The caller gives up: closing the root cancels what runs on it (on Windows).
  void Abandon() {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    abandoned_ = true;
    if (root_ != nullptr) InternetCloseHandle(root_);
  }

  // Closes request, connection, root, unless the caller gave up. Idempotent.
  void CloseAll() {
    std::lock_guard lock(mutex_);
    if (!abandoned_) {
      if (request != nullptr) InternetCloseHandle(request);
      if (connection != nullptr) InternetCloseHandle(connection);
      if (root_ != nullptr) InternetCloseHandle(root_);
    }
    request = connection = root_ = nullptr;
  }

 private:
  std::mutex mutex_;
  HINTERNET root_ = nullptr;
  bool abandoned_ = false;
};

// Runs `work` on a thread of its own and waits until it has ended or `limit` has
// passed; true when it ended. Whatever `work` uses it must own (shared state), since
// it may go on after the caller has stopped waiting.
bool RunWithin(std::chrono::milliseconds limit, std::function<void()> work) {
  struct Done {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
  };
  auto done = std::make_shared<Done>();
  try {
    std::thread([done, work = std::move(work)] {
      work();
      std::lock_guard lock(done->mutex);
      done->ended = true;
      done->changed.notify_all();
    }).detach();
  } catch (...) {
    return false;
  }
  std::unique_lock lock(done->mutex);
  return done->changed.wait_for(lock, limit, [&] { return done->ended; });
}

// WinInet keeps to a few connections per server (two for HTTP/1.1) and holds every
// further request until one is free; the downloader needs one connection per worker.
void AllowConnectionsPerServer() {
  static std::once_flag once;
  std::call_once(once, [] {
    DWORD connections = 128;
    InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_SERVER, &connections, sizeof connections);
    InternetSetOptionW(nullptr, INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER, &connections, sizeof connections);
  });
}

DWORD Milliseconds(std::chrono::milliseconds duration) {
  return static_cast<DWORD>(std::clamp<std::int64_t>(duration.count(), 1, 0x7FFFFFFF));
}

void SetTimeouts(HINTERNET handle, std::chrono::milliseconds connect, std::chrono::milliseconds receive) {
  AllowConnectionsPerServer();
  DWORD connectMs = Milliseconds(connect);
  DWORD receiveMs = Milliseconds(receive);
  InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
  InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receiveMs, sizeof receiveMs);
  InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
}

// Bytes of the request (the agent, header lines) in the wide form that WinInet turns
// back into exactly these bytes: WinInet writes wide header text in the system's code
// page, so they are read in that code page. On a Chinese system that is GBK itself;
// on another, GBK bytes would otherwise leave as "?".
std::wstring WireText(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, wide.data(), needed);
  return wide;
}

// True when `headers` ("\r\n"-separated lines) has a line called `name`.
bool HasHeader(std::string_view headers, std::string_view name) {
  while (!headers.empty()) {
    const std::size_t end = std::min(headers.find("\r\n"), headers.size());
    const std::string_view line = headers.substr(0, end);
    if (line.size() > name.size() && line[name.size()] == ':' && StartsWithNoCase(line, name)) return true;
    headers.remove_prefix(std::min(headers.size(), end + 2));
  }
  return false;
}

// A host name that cannot change the meaning of the request built around it.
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

// The request target as it goes on the wire: a fragment is not sent; spaces, control
// bytes and bytes above 0x7F are percent-encoded (the wide functions could not carry
// the bytes unchanged); everything else goes as given.
std::string RequestTarget(std::string_view path) { return RequestTargetOf(path.substr(0, path.find('#')), true); }

// --- routing -------------------------------------------------------------------

struct Route {
  std::string host;
  int port = 0;
  std::string connectHost;
  int connectPort = 0;
};

const std::vector<Route>& Routes() {
  static const std::vector<Route> routes = [] {
    std::vector<Route> list;
    const char* value = std::getenv("SIGNMAKER_CONNECT_TO");
    if (value == nullptr) return list;
    std::string_view all(value);
    while (!all.empty()) {
      const std::size_t comma = std::min(all.find(','), all.size());
      const std::string_view entry = all.substr(0, comma);
      all.remove_prefix(std::min(all.size(), comma + 1));
      std::vector<std::string> parts;
      std::size_t from = 0;
      while (from <= entry.size()) {
        const std::size_t colon = std::min(entry.find(':', from), entry.size());
        parts.emplace_back(entry.substr(from, colon - from));
        from = colon + 1;
      }
      if (parts.size() != 4) continue;
      Route route{parts[0], std::atoi(parts[1].c_str()), parts[2], std::atoi(parts[3].c_str())};
      if (!route.host.empty() && !route.connectHost.empty() && route.port > 0 && route.connectPort > 0) {
        list.push_back(route);
      }
    }
    return list;
  }();
  return routes;
}

const Route* RouteFor(std::string_view host, int port) {
  for (const Route& route : Routes()) {
    if (route.port == port && route.host.size() == host.size() && StartsWithNoCase(host, route.host)) return &route;
  }
  return nullptr;
}

// The Host line's value for `host` on `port` of the scheme.
std::string HostValue(std::string_view host, int port, bool secure) {
  std::string value(host);
  if (port != (secure ? 443 : 80)) value += ":" + std::to_string(port);
  return value;
}

// --- URLs ----------------------------------------------------------------------

struct UrlParts {
  bool secure = false;
  std::string host;
  int port = 80;
  std::string target;  // path and query
};

// An http or https URL taken apart; a URL without a scheme is plain HTTP. nullopt for
// any other scheme or a URL that does not name a host.
std::optional<UrlParts> SplitUrl(std::string_view url) {
  UrlParts parts;
  if (StartsWithNoCase(url, "https://")) {
    parts.secure = true;
    url.remove_prefix(8);
  } else if (StartsWithNoCase(url, "http://")) {
    url.remove_prefix(7);
  } else if (url.find("://") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t slash = std::min(url.find_first_of("/?#"), url.size());
  std::string_view authority = url.substr(0, slash);
  parts.target = RequestTarget(url.substr(slash));
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  parts.port = parts.secure ? 443 : 80;
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
    if (!digits.empty()) {
      int port = 0;
      for (const char c : digits) {
        if (c < '0' || c > '9' || port > 65535) return std::nullopt;
        port = port * 10 + (c - '0');
      }
      if (port < 1 || port > 65535) return std::nullopt;
      parts.port = port;
    }
  }
  if (!IsPlainHost(authority)) return std::nullopt;
  parts.host = std::string(authority);
  return parts;
}

// True when the URL a request ended at (after redirects) is http or https.
bool EndedOnHttp(HINTERNET request) {
  DWORD length = 0;
  InternetQueryOptionW(request, INTERNET_OPTION_URL, nullptr, &length);
  if (length == 0) return false;
  std::wstring url(length / sizeof(wchar_t) + 1, L'\0');
  if (!InternetQueryOptionW(request, INTERNET_OPTION_URL, url.data(), &length)) return false;
  const Text narrow = win32::Narrow(url.c_str());
  return StartsWithNoCase(narrow, "http://") || StartsWithNoCase(narrow, "https://");
}

// The raw reply header block as text; nullopt when there is none or it passes
// ReplyHeaderLimit. A connection closed without a byte leaves WinInet a block
// without a status line, which is no reply either.
std::optional<Text> RawHeaders(HINTERNET request) {
  DWORD length = 0;
  HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return std::nullopt;
  if (length / sizeof(wchar_t) > ReplyHeaderLimit) return std::nullopt;
  std::wstring block(length / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &length, nullptr)) return std::nullopt;
  block.resize(length / sizeof(wchar_t));
  Text text = win32::Narrow(block);
  if (text.size() > ReplyHeaderLimit || !StartsWithNoCase(text, "HTTP/")) return std::nullopt;
  return text;
}

// The value of one reply header, trimmed; nullopt when the reply has none.
std::optional<Text> QueryHeader(HINTERNET request, DWORD query) {
  DWORD length = 0;
  HttpQueryInfoW(request, query, nullptr, &length, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return std::nullopt;
  std::wstring value(length / sizeof(wchar_t) + 1, L'\0');
  if (!HttpQueryInfoW(request, query, value.data(), &length, nullptr)) return std::nullopt;
  value.resize(length / sizeof(wchar_t));
  return Text(Trimmed(win32::Narrow(value)));
}

// The body length that the reply announces, when the body is sent as it is (not in
// chunks, not encoded); nullopt otherwise. WinInet ends a body whose connection closed
// early as if it were complete; this tells the two apart.
std::optional<std::int64_t> AnnouncedLength(HINTERNET request) {
  if (QueryHeader(request, HTTP_QUERY_TRANSFER_ENCODING) || QueryHeader(request, HTTP_QUERY_CONTENT_ENCODING)) {
    return std::nullopt;
  }
  const std::optional<Text> value = QueryHeader(request, HTTP_QUERY_CONTENT_LENGTH);
  if (!value || value->empty() || value->size() > 18) return std::nullopt;
  std::int64_t length = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return length;
}

// Reads the whole body in blocks of 1024 bytes. False when a read failed or the body
// passed ReplyBodyLimit (`body` then holds what came before).
bool ReadWholeBody(HINTERNET request, Bytes& body, bool& tooLarge) {
  std::uint8_t block[ReadBlock];
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request, block, ReadBlock, &got)) return false;
    if (got == 0) return true;
    if (got > ReplyBodyLimit - body.size()) {
      tooLarge = true;
      return false;
    }
    body.insert(body.end(), block, block + got);
  }
}

// The access type of the downloader's root handles: the system's proxy settings when
// the connected state says that a proxy is used, else direct without auto-proxy.
DWORD PreconfiguredAccess() {
  DWORD flags = 0;
  InternetGetConnectedState(&flags, 0);
  return (flags & INTERNET_CONNECTION_PROXY) != 0 ? INTERNET_OPEN_TYPE_PRECONFIG
                                                  : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY;
}

// Opens `url` for a GET with `headers` ("\r\n"-separated) and `flags` on the root of
// `handles`: InternetConnectW, HttpOpenRequestW and HttpSendRequestW, which is what
// InternetOpenUrlW does, but without the Accept line that InternetOpenUrlW puts in
// front of the caller's own (the downloader's header block has one, which would then
// go twice). A routed host is connected to its route and keeps its Host line. Blocks;
// false when no reply came.
bool OpenUrl(Handles& handles, const UrlParts& url, const Text& headers, DWORD flags) {
  const Route* route = RouteFor(url.host, url.port);
  handles.connection =
      InternetConnectW(handles.Root(), win32::Wide(route ? route->connectHost : url.host).c_str(),
                       static_cast<INTERNET_PORT>(route ? route->connectPort : url.port), nullptr, nullptr,
                       INTERNET_SERVICE_HTTP, 0, 0);
  if (handles.connection == nullptr) return false;
  handles.request = HttpOpenRequestW(handles.connection, L"GET", win32::Wide(url.target).c_str(), L"HTTP/1.1",
                                     nullptr, nullptr, flags | (url.secure ? INTERNET_FLAG_SECURE : 0), 0);
  if (handles.request == nullptr) return false;
  if (route != nullptr) {
    const std::wstring host = L"Host: " + win32::Wide(HostValue(url.host, url.port, url.secure));
    HttpAddRequestHeadersW(handles.request, host.c_str(), static_cast<DWORD>(host.size()),
                           HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
  }
  const std::wstring wideHeaders = WireText(headers);
  if (!HttpSendRequestW(handles.request, wideHeaders.empty() ? nullptr : wideHeaders.c_str(),
                        static_cast<DWORD>(wideHeaders.size()), nullptr, 0)) {
    return false;
  }
  return EndedOnHttp(handles.request) && RawHeaders(handles.request).has_value();
}

constexpr DWORD DownloadFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_NO_COOKIES |
    INTERNET_FLAG_NO_UI;

// --- the stream of Open -----------------------------------------------------------

// An opened GET whose body a thread of its own reads ahead of the caller into a
// bounded buffer, so that a Read waits no longer than the stall time however WinInet
// behaves, and takes at once all that has come (up to its capacity) instead of one
// piece per call. A reader that stops reading stops the transfer once the buffer holds
// ReadAheadLimit bytes.
constexpr std::size_t ReadAheadLimit = 256 * 1024;
constexpr DWORD ReadAheadPiece = 64 * 1024;

struct StreamState {
  Handles handles;
  std::optional<std::int64_t> announced;  // Content-Length of a body sent as it is
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::uint8_t> buffer;  // read ahead; bytes from `taken` on are the caller's
  std::size_t taken = 0;
  bool reading = false;         // the reader is inside WinInet with the handles
  bool ended = false;           // the body has ended (after the buffered bytes)
  bool failed = false;          // a read failed (after the buffered bytes)
  bool readerWaits = false;     // the reader waits for room
  bool callerWaits = false;     // the caller waits for bytes
  bool quit = false;            // the stream is gone or has given up; the reader ends

  std::size_t Unread() const { return buffer.size() - taken; }
};

// Reads the body until it ends, fails or the stream quits. A stream that quits while
// the reader is inside a WinInet call gives the handles up (closing the root cancels
// the call on Windows); the reader then makes no further call once that one has
// returned, so no call is made with a closed handle, whose value may name another.
void ReaderLoop(const std::shared_ptr<StreamState>& state) {
  std::vector<std::uint8_t> piece(ReadAheadPiece);
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->readerWaits = true;
    state->changed.wait(lock, [&] { return state->quit || state->Unread() < ReadAheadLimit; });
    state->readerWaits = false;
    if (state->quit) return;
    state->reading = true;
    lock.unlock();
    // InternetReadFile waits until the buffer is full; asking first for what has come
    // gives the caller the bytes as they arrive.
    DWORD available = 0;
    bool ok = InternetQueryDataAvailable(state->handles.request, &available, 0, 0) != 0;
    DWORD got = 0;
    if (ok) {
      const DWORD count = available == 0 ? ReadAheadPiece : std::min(available, ReadAheadPiece);
      ok = InternetReadFile(state->handles.request, piece.data(), count, &got) != 0;
    }
    lock.lock();
    state->reading = false;
    if (state->quit) return;
    if (!ok) {
      state->failed = true;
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
    if (state->failed || state->ended) return;
  }
}

class WinInetStream final : public HttpStream {
 public:
  WinInetStream(std::shared_ptr<StreamState> state, std::chrono::milliseconds stall)
      : state_(std::move(state)), stall_(stall), windowStart_(Clock::now()) {}

  ~WinInetStream() override {
    bool readerHasHandles = false;
    {
      std::lock_guard lock(state_->mutex);
      state_->quit = true;
      readerHasHandles = state_->reading;
      state_->changed.notify_all();
    }
    if (readerHasHandles) {
      state_->handles.Abandon();
    } else {
      state_->handles.CloseAll();
    }
  }

  // The body is bounded by its rate: a read that brings nothing for the stall time,
  // and fewer than StallRate bytes a second over the stall time, fail.
  long Read(std::uint8_t* buffer, std::size_t capacity) override {
    if (capacity == 0) return 0;
    if (failed_) return -1;
    if (!readerStarted_) {
      try {
        std::thread([state = state_] { ReaderLoop(state); }).detach();
      } catch (...) {
        failed_ = true;
        return -1;
      }
      readerStarted_ = true;
    }
    std::size_t got = 0;
    bool ended = false;
    {
      std::unique_lock lock(state_->mutex);
      state_->callerWaits = true;
      const bool answered = state_->changed.wait_for(
          lock, stall_, [&] { return state_->Unread() > 0 || state_->ended || state_->failed; });
      state_->callerWaits = false;
      if (!answered) {
        // The reader is still inside its read.
        state_->quit = true;
        lock.unlock();
        state_->handles.Abandon();
        failed_ = true;
        return -1;
      }
      got = std::min(capacity, state_->Unread());
      std::memcpy(buffer, state_->buffer.data() + state_->taken, got);
      state_->taken += got;
      if (got == 0) {
        if (state_->failed) {
          failed_ = true;
          return -1;
        }
        ended = true;
      }
      if (state_->readerWaits && state_->Unread() < ReadAheadLimit) state_->changed.notify_all();
    }
    if (ended) {
      // A body that ends before its announced length was cut off.
      if (state_->announced && received_ < *state_->announced) {
        failed_ = true;
        return -1;
      }
      return 0;
    }
    received_ += static_cast<std::int64_t>(got);
    windowBytes_ += static_cast<std::int64_t>(got);
    const auto now = Clock::now();
    if (now - windowStart_ >= stall_) {
      const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart_).count();
      if (windowBytes_ * 1000 < StallRate * span) {
        failed_ = true;
        return -1;
      }
      windowStart_ = now;
      windowBytes_ = 0;
    }
    return static_cast<long>(got);
  }

  int Status() const override {
    DWORD status = 0;
    DWORD length = sizeof status;
    if (!HttpQueryInfoW(state_->handles.request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                        nullptr)) {
      return 0;
    }
    return static_cast<int>(status);
  }

  std::optional<std::int64_t> ContentLength() const override {
    const std::optional<Text> value = QueryHeader(state_->handles.request, HTTP_QUERY_CONTENT_LENGTH);
    if (!value) return std::nullopt;
    return ContentLengthValue(*value);
  }

  std::optional<Text> ContentRange() const override {
    return QueryHeader(state_->handles.request, HTTP_QUERY_CONTENT_RANGE);
  }

  std::optional<Text> ContentLocation() const override {
    return QueryHeader(state_->handles.request, HTTP_QUERY_CONTENT_LOCATION);
  }

 private:
  std::shared_ptr<StreamState> state_;
  std::chrono::milliseconds stall_;
  Clock::time_point windowStart_;
  std::int64_t windowBytes_ = 0;
  std::int64_t received_ = 0;
  bool readerStarted_ = false;
  bool failed_ = false;
};

// --- Send -------------------------------------------------------------------------

struct SendState {
  HttpRequest request;
  HttpTimeLimits bounds;
  Handles handles;
  HttpReply reply;
};

// The request routine's calls, blocking; fills `state.reply` when a whole reply came.
void RunSend(SendState& state) {
  const HttpRequest& request = state.request;
  const int port = request.port > 0 && request.port <= 65535 ? request.port : request.secure ? 443 : 80;
  // A line break in the agent would start a header line of its own.
  const Text agent = request.agent.substr(0, request.agent.find_first_of("\r\n"));
  // The proxy list "http=" names a proxy for plain HTTP only. Wine's WinInet would take
  // it for https as well, so a secure request opens its root handle direct.
  const bool proxied = request.proxy.has_value() && !request.secure;
  const std::wstring proxyList = proxied ? L"http=" + win32::Wide(*request.proxy) : std::wstring();
  if (!state.handles.SetRoot(InternetOpenW(WireText(agent).c_str(),
                                           proxied ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_DIRECT,
                                           proxied ? proxyList.c_str() : nullptr, proxied ? L"" : nullptr, 0))) {
    return;
  }
  SetTimeouts(state.handles.Root(), state.bounds.connect, state.bounds.whole);

  const Route* route = RouteFor(request.host, port);
  state.handles.connection = InternetConnectW(
      state.handles.Root(), win32::Wide(route ? route->connectHost : request.host).c_str(),
      static_cast<INTERNET_PORT>(route ? route->connectPort : port), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (state.handles.connection == nullptr) return;

  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE | INTERNET_FLAG_NO_UI;
  if (!request.useCookieStore) flags |= INTERNET_FLAG_NO_COOKIES;
  if (!request.followRedirects) flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
  flags |= request.secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  state.handles.request =
      HttpOpenRequestW(state.handles.connection, win32::Wide(request.verb).c_str(),
                       win32::Wide(RequestTarget(request.path)).c_str(), L"HTTP/1.1", nullptr, nullptr, flags, 0);
  if (state.handles.request == nullptr) return;
  if (route != nullptr) {
    const std::wstring host = L"Host: " + win32::Wide(HostValue(request.host, port, request.secure));
    HttpAddRequestHeadersW(state.handles.request, host.c_str(), static_cast<DWORD>(host.size()),
                           HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
  }

  const std::wstring headers = WireText(request.headers);
  static std::uint8_t nothing = 0;
  void* body = nullptr;
  DWORD bodyLength = 0;
  if (request.body) {
    body = request.body->empty() ? &nothing : const_cast<std::uint8_t*>(request.body->data());
    bodyLength = static_cast<DWORD>(request.body->size());
  }
  if (!HttpSendRequestW(state.handles.request, headers.empty() ? nullptr : headers.c_str(),
                        static_cast<DWORD>(headers.size()), body, bodyLength)) {
    return;
  }
  Bytes received;
  bool tooLarge = false;
  if (!ReadWholeBody(state.handles.request, received, tooLarge) &&
      (tooLarge || GetLastError() == ERROR_INTERNET_TIMEOUT)) {
    return;
  }
  const std::optional<Text> rawHeaders = RawHeaders(state.handles.request);
  if (!rawHeaders || !EndedOnHttp(state.handles.request)) return;
  state.reply.body = std::move(received);
  state.reply.rawHeaders = rawHeaders;
}

}  // namespace

HttpReply WinInetHttpClient::Send(const HttpRequest& request) {
  if (!IsPlainHost(request.host)) return {};
  auto state = std::make_shared<SendState>();
  state->request = request;
  state->bounds = TimeLimits();
  const bool inTime = RunWithin(state->bounds.whole, [state] {
    RunSend(*state);
    state->handles.CloseAll();
  });
  if (!inTime) {
    state->handles.Abandon();
    return {};
  }
  return std::move(state->reply);
}

Bytes WinInetHttpClient::Get(const Text& url) {
  const std::optional<UrlParts> parts = SplitUrl(url);
  if (!parts) return {};
  struct GetState {
    UrlParts parts;
    HttpTimeLimits bounds;
    Handles handles;
    std::optional<Bytes> body;
  };
  auto state = std::make_shared<GetState>();
  state->parts = *parts;
  state->bounds = TimeLimits();
  const bool inTime = RunWithin(state->bounds.whole, [state] {
    if (state->handles.SetRoot(InternetOpenW(L"", PreconfiguredAccess(), nullptr, nullptr, 0))) {
      SetTimeouts(state->handles.Root(), state->bounds.connect, state->bounds.whole);
      if (OpenUrl(state->handles, state->parts, Text(), DownloadFlags)) {
        Bytes body;
        bool tooLarge = false;
        const std::optional<std::int64_t> announced = AnnouncedLength(state->handles.request);
        if (ReadWholeBody(state->handles.request, body, tooLarge) &&
            (!announced || static_cast<std::int64_t>(body.size()) >= *announced)) {
          state->body = std::move(body);
        }
      }
    }
    state->handles.CloseAll();
  });
  if (!inTime) {
    state->handles.Abandon();
    return {};
  }
  return state->body ? std::move(*state->body) : Bytes();
}

std::unique_ptr<HttpStream> WinInetHttpClient::Open(const Text& url, const Text& headers, const Text& agent,
                                                    bool followRedirects) {
  const std::optional<UrlParts> parts = SplitUrl(url);
  if (!parts) return nullptr;
  const HttpTimeLimits bounds = TimeLimits();
  auto state = std::make_shared<StreamState>();
  // The caller's own User-Agent line is the only one sent then.
  const Text rootAgent = HasHeader(headers, "User-Agent") ? Text() : agent;
  const DWORD flags = DownloadFlags | (followRedirects ? 0 : INTERNET_FLAG_NO_AUTO_REDIRECT);
  auto opened = std::make_shared<bool>(false);
  // The wait for the headers is bounded as a whole request is; the body that follows
  // only by the stall limit.
  const bool inTime = RunWithin(bounds.whole, [state, opened, parts = *parts, headers, rootAgent, flags, bounds] {
    if (!state->handles.SetRoot(InternetOpenW(WireText(rootAgent).c_str(), PreconfiguredAccess(), nullptr, nullptr, 0))) {
      return;
    }
    SetTimeouts(state->handles.Root(), bounds.connect, bounds.whole);
    if (!OpenUrl(state->handles, parts, headers, flags)) {
      state->handles.CloseAll();
      return;
    }
    DWORD stallMs = Milliseconds(bounds.stall);
    InternetSetOptionW(state->handles.request, INTERNET_OPTION_RECEIVE_TIMEOUT, &stallMs, sizeof stallMs);
    state->announced = AnnouncedLength(state->handles.request);
    *opened = true;
  });
  if (!inTime) {
    state->handles.Abandon();
    return nullptr;
  }
  if (!*opened) return nullptr;
  return std::make_unique<WinInetStream>(state, bounds.stall);
}

void WinInetHttpClient::SetTimeLimits(const HttpTimeLimits& value) {
  std::lock_guard guard(limits_mutex);
  limits = value;
}

HttpClient& HttpClient::Default() {
  // Never destroyed: detached download threads may still use it while the program ends.
  static HttpClient* const client = new WinInetHttpClient;
  return *client;
}

}  // namespace signmaker::platform
