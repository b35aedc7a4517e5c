#include "tests/support/scripted_http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>

namespace signmaker::testing {
namespace {

// How long one wait for socket activity lasts before the stop flag is looked at again.
constexpr int PollMilliseconds = 50;

// The few socket calls that differ between POSIX and Winsock.
#ifdef _WIN32
using SocketLength = int;
constexpr int ShutBoth = SD_BOTH;
// Winsock must be started before any socket call. The static lambda runs WSAStartup on the first
// call only, and every later call returns that first result, so a failed start makes each
// NewSocket give -1.
bool NetworkStarted() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
// Winsock's SOCKET is unsigned and fails as INVALID_SOCKET. Mapping that to -1 lets the callers'
// `< 0` checks read the same on both platforms.
ScriptedHttpServer::Socket NewSocket() {
  if (!NetworkStarted()) return -1;
  const SOCKET made = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  return made == INVALID_SOCKET ? -1 : static_cast<ScriptedHttpServer::Socket>(made);
}
ScriptedHttpServer::Socket Accept(ScriptedHttpServer::Socket listener) {
  const SOCKET made = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  return made == INVALID_SOCKET ? -1 : static_cast<ScriptedHttpServer::Socket>(made);
}
void CloseSocket(ScriptedHttpServer::Socket socket) { ::closesocket(static_cast<SOCKET>(socket)); }
// True when `socket` has something to read within PollMilliseconds.
bool Readable(ScriptedHttpServer::Socket socket) {
  WSAPOLLFD waiting{static_cast<SOCKET>(socket), POLLRDNORM, 0};
  return ::WSAPoll(&waiting, 1, PollMilliseconds) > 0;
}
// Whether `socket` takes more bytes within PollMilliseconds: 1 yes, 0 not yet, -1 it failed.
int Writable(ScriptedHttpServer::Socket socket) {
  WSAPOLLFD waiting{static_cast<SOCKET>(socket), POLLWRNORM, 0};
  const int ready = ::WSAPoll(&waiting, 1, PollMilliseconds);
  // POLLERR or POLLHUP counts as a failure even when the poll reports readiness, so Send stops on
  // a connection the client dropped instead of writing into it.
  if (ready < 0 || (ready > 0 && (waiting.revents & (POLLERR | POLLHUP)) != 0)) return -1;
  return ready > 0 ? 1 : 0;
}
// Winsock's send is called without flags; Send still polls Writable before each call.
constexpr int SendNowFlags = 0;
bool SendWouldWait() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }
#else
using SocketLength = socklen_t;
constexpr int ShutBoth = SHUT_RDWR;
// SOCK_CLOEXEC on the listener, and on each accepted connection through accept4, keeps these
// sockets from being inherited across an exec by a child process that the test starts.
ScriptedHttpServer::Socket NewSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
ScriptedHttpServer::Socket Accept(ScriptedHttpServer::Socket listener) {
  return ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
}
void CloseSocket(ScriptedHttpServer::Socket socket) { ::close(static_cast<int>(socket)); }
bool Readable(ScriptedHttpServer::Socket socket) {
  pollfd waiting{static_cast<int>(socket), POLLIN, 0};
  return ::poll(&waiting, 1, PollMilliseconds) > 0;
}
int Writable(ScriptedHttpServer::Socket socket) {
  pollfd waiting{static_cast<int>(socket), POLLOUT, 0};
  const int ready = ::poll(&waiting, 1, PollMilliseconds);
  if (ready < 0 || (ready > 0 && (waiting.revents & (POLLERR | POLLHUP)) != 0)) return -1;
  return ready > 0 ? 1 : 0;
}
// A send that would wait returns at once instead, so that a stop is seen.
constexpr int SendNowFlags = MSG_NOSIGNAL | MSG_DONTWAIT;
// EINTR is retried like EAGAIN, so Send goes back to its stop check and Writable instead of
// failing.
bool SendWouldWait() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
#endif

// The parameters are taken as unsigned char so that std::tolower stays defined for bytes above
// 0x7F, which compare only with themselves.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Only spaces and tabs are removed. Header has already cut the lines at "\r\n", so no line break
// reaches it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A status not listed still gets a phrase: 418 gives "HTTP/1.1 418 Status".
const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

// Without any "\r\n", find gives npos and substr returns the whole head.
std::string RecordedRequest::RequestLine() const { return head.substr(0, head.find("\r\n")); }

std::string RecordedRequest::HeaderLines() const {
  const std::size_t first = head.find("\r\n");
  // The size guard keeps the length below from underflowing when a head is shorter than the first
  // line plus "\r\n\r\n".
  if (first == std::string::npos || head.size() < first + 4) return {};
  // The result skips the first line's break and drops the final empty line. For "GET /
  // HTTP/1.1\r\nHost: a\r\n\r\n", first is 14 and the size is 27, so substr(16, 9) gives "Host:
  // a\r\n".
  return head.substr(first + 2, head.size() - first - 4);
}

// Walks the lines by "\r\n" and skips any line without a colon. The first matching name wins, so a
// repeated header gives its first value.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
  const std::string lines = HeaderLines();
  std::size_t from = 0;
  while (from < lines.size()) {
    std::size_t end = lines.find("\r\n", from);
    if (end == std::string::npos) end = lines.size();
    const std::string_view line(lines.data() + from, end - from);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsIgnoringCase(line.substr(0, colon), name)) {
      return std::string(Trimmed(line.substr(colon + 1)));
    }
    from = end + 2;
  }
  return std::nullopt;
}

std::string HttpResponse(int status, std::string_view headers, std::string_view body) {
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
  reply += headers;
  // Content-Length and "Connection: close" always follow the caller's headers, so the same lines
  // in `headers` would appear twice.
  reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  reply += body;
  return reply;
}

// Binding port 0 lets the system choose a port, and getsockname reads it back. On any failure
// port_ stays 0 and no acceptor thread starts.
ScriptedHttpServer::ScriptedHttpServer() {
  listener_ = NewSocket();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  SocketLength length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "the scripted HTTP server cannot listen on loopback";
    return;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The stop flag is set under the lock and then notified, so that Hold and the waits wake. The
// acceptor is joined before the connection threads because it is the only code that appends to
// connections_. The listener is closed last, since AcceptLoop polls it until it ends.
ScriptedHttpServer::~ScriptedHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  // The acceptor has ended, so nobody adds to the list any more.
  for (std::thread& connection : connections_) connection.join();
  if (listener_ >= 0) CloseSocket(listener_);
}

std::string ScriptedHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void ScriptedHttpServer::Enqueue(ScriptedReply reply) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(reply));
}

void ScriptedHttpServer::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

std::size_t ScriptedHttpServer::ConnectionCount() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

std::vector<RecordedRequest> ScriptedHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// The predicate is checked under the mutex, and ReplyFor notifies after each record. It returns
// true at once when `count` requests are already there.
bool ScriptedHttpServer::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

// Each Readable call waits up to PollMilliseconds, so a stop is seen within about that time. A
// failed accept is simply retried. The thread is created under the lock, so ConnectionCount and
// the destructor see it.
void ScriptedHttpServer::AcceptLoop() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (!Readable(listener_)) continue;
    const Socket connection = Accept(listener_);
    if (connection < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] { Serve(connection); });
  }
}

// The request is recorded before a reply is chosen, so WaitForRequests also counts requests the
// handler answers. The queue takes precedence over the handler. A copy of the handler is taken
// under the lock, so a SetHandler from another thread cannot change it during the call.
ScriptedReply ScriptedHttpServer::ReplyFor(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    changed_.notify_all();
    if (!queue_.empty()) {
      ScriptedReply reply = std::move(queue_.front());
      queue_.pop_front();
      return reply;
    }
    handler = handler_;
  }
  // The handler runs without the lock, so that it may look at the server.
  if (handler) return handler(request);
  return ScriptedReply{HttpResponse(404)};
}

bool ScriptedHttpServer::WaitForTrickleEnds(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return tricklesEnded_ >= count; });
}

std::size_t ScriptedHttpServer::TricklesCutByClient() const {
  std::lock_guard lock(mutex_);
  return tricklesCut_;
}

// When the socket is readable, one byte is peeked. Zero or an error means the client closed.
// Otherwise the bytes stay unread, and the rest of the span passes in Hold without looking at the
// socket again. With a 200 ms span and client bytes arriving at 30 ms, Hold waits about 170 ms.
bool ScriptedHttpServer::HoldOpen(Socket connection, std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return true;
    // A closed connection reads as its end (or an error); bytes the client sends stay
    // where they are, and the rest of the span is slept.
    if (Readable(connection)) {
      char byte = 0;
      if (::recv(connection, &byte, 1, MSG_PEEK) <= 0) return false;
      return Hold(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
    }
  }
}

bool ScriptedHttpServer::Hold(std::chrono::milliseconds span) {
  std::unique_lock lock(mutex_);
  // Only the destructor's notify ends the wait early. Other notify_all calls just re-check
  // stopping_.
  changed_.wait_for(lock, span, [this] { return stopping_; });
  return !stopping_;
}

// Sends at most 64 KiB per call and moves past partial sends. Empty `bytes` returns true without
// touching the socket, which is how an empty reply sends nothing.
bool ScriptedHttpServer::Send(Socket connection, std::string_view bytes) {
  while (!bytes.empty()) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
    }
    const int writable = Writable(connection);
    if (writable < 0) return false;
    if (writable == 0) continue;
    const auto sent = ::send(connection, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 16)),
                             SendNowFlags);
    if (sent < 0 && SendWouldWait()) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool ScriptedHttpServer::SendRest(Socket connection, const ScriptedReply& reply) {
  for (const ScriptedPiece& piece : reply.pieces) {
    // The wait runs without the lock and is not cut short by a stop.
    if (piece.wait) piece.wait();
    if (!Send(connection, piece.bytes)) return false;
  }
  if (!reply.stream.empty()) {
    // Whole copies of the stream go out while the total is below the limit, so the last copy may
    // pass it: a 10-byte stream with a limit of 25 sends 3 copies, 30 bytes.
    for (std::size_t sent = 0; sent < reply.streamLimit; sent += reply.stream.size()) {
      if (!Send(connection, reply.stream)) return false;
    }
  }
  if (reply.trickle.empty()) return true;
  bool whole = true;
  for (const char byte : reply.trickle) {
    // HoldOpen follows the last byte as well, so a whole trickle of n bytes takes about n times
    // trickleEvery.
    if (!Send(connection, std::string_view(&byte, 1)) || !HoldOpen(connection, reply.trickleEvery)) {
      whole = false;
      break;
    }
  }
  std::lock_guard lock(mutex_);
  // A trickle ended by the server's stop is counted neither as ended nor as cut.
  if (stopping_) return false;
  ++tricklesEnded_;
  // `whole` is also false when Send failed for a reason other than the client closing, so such a
  // failure counts as a cut too.
  if (!whole) ++tricklesCut_;
  changed_.notify_all();
  return whole;
}

void ScriptedHttpServer::Serve(Socket connection) {
  // Bytes read past one request stay in `received` for the next request on a kept-alive
  // connection.
  std::string received;
  // Reads more bytes into `received`; false when the peer closed or the server stops.
  const auto read_more = [&] {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
      }
      if (!Readable(connection)) continue;
      char block[4096];
      const auto count = ::recv(connection, block, sizeof block, 0);
      if (count <= 0) return false;
      received.append(block, static_cast<std::size_t>(count));
      return true;
    }
  };

  bool open = true;
  while (open) {
    std::size_t head_end;
    while ((head_end = received.find("\r\n\r\n")) == std::string::npos) {
      if (!read_more()) {
        open = false;
        break;
      }
    }
    if (!open) break;
    RecordedRequest request;
    request.head = received.substr(0, head_end + 4);
    received.erase(0, head_end + 4);
    const std::size_t body_length =
        std::strtoull(request.Header("Content-Length").value_or("0").c_str(), nullptr, 10);
    // When the peer closes early, the shorter body is recorded and the request is still answered.
    while (received.size() < body_length && read_more()) {
    }
    const std::size_t taken = std::min(body_length, received.size());
    request.body = received.substr(0, taken);
    received.erase(0, taken);

    const ScriptedReply reply = ReplyFor(request);
    if (!Send(connection, reply.bytes) || !SendRest(connection, reply)) break;
    if (reply.holdFor.count() > 0 && !Hold(reply.holdFor)) break;
    open = reply.keepAlive;
  }
  ::shutdown(connection, ShutBoth);
  CloseSocket(connection);
}

}  // namespace signmaker::testing
