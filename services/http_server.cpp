#include "services/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/linux/file_descriptor.h"
#include "services/access_log.h"

namespace signmaker::services {
namespace {

using Clock = std::chrono::steady_clock;
using platform::FileDescriptor;

constexpr std::size_t ReadPiece = 4096;
// After an error reply the server stops sending and reads and drops what the client
// still sends (a body it will not take, say), up to this much for up to this long, so
// that the client gets to read the reply rather than a reset; then it closes.
constexpr std::size_t LingerBytes = 4 << 20;
constexpr std::chrono::milliseconds LingerTime{2000};

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

enum class Wait { Ready, TimedOut, Stopped };

// Waits until `fd` is ready for `events`, the deadline passes or, when `stopFd` is
// given, the server stops.
Wait WaitFor(int fd, short events, Clock::time_point deadline, int stopFd) {
  while (true) {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Wait::TimedOut;
    if (stopFd >= 0 && (fds[1].revents & POLLIN)) return Wait::Stopped;
    if (fds[0].revents != 0) return Wait::Ready;
    if (Clock::now() >= deadline) return Wait::TimedOut;
  }
}

enum class Read { Some, Closed, TimedOut, Stopped };

// Appends what has arrived on `fd` to `buffer`, at most ReadPiece bytes, waiting until
// the deadline (or the stop, when `stopFd` is given) for something to come.
Read ReadSome(int fd, std::string& buffer, Clock::time_point deadline, int stopFd) {
  while (true) {
    char piece[ReadPiece];
    const ssize_t got = ::recv(fd, piece, sizeof piece, MSG_DONTWAIT);
    if (got > 0) {
      buffer.append(piece, static_cast<std::size_t>(got));
      return Read::Some;
    }
    if (got == 0) return Read::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Read::Closed;
    switch (WaitFor(fd, POLLIN, deadline, stopFd)) {
      case Wait::Ready: break;
      case Wait::TimedOut: return Read::TimedOut;
      case Wait::Stopped: return Read::Stopped;
    }
  }
}

// Sends all of `bytes`; false when the client is gone or took nothing for `stallTime`.
bool SendAll(int fd, std::string_view bytes, std::chrono::milliseconds stallTime) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (WaitFor(fd, POLLOUT, Clock::now() + stallTime, -1) != Wait::Ready) return false;
  }
  return true;
}

// The end of the head in `buffer` (one past its empty line), or npos.
std::size_t HeadEnd(std::string_view buffer) {
  for (std::size_t at = buffer.find('\n'); at != std::string_view::npos; at = buffer.find('\n', at + 1)) {
    if (at + 1 < buffer.size() && buffer[at + 1] == '\n') return at + 2;
    if (at + 2 < buffer.size() && buffer[at + 1] == '\r' && buffer[at + 2] == '\n') return at + 3;
  }
  return std::string_view::npos;
}

std::string NumericAddress(const sockaddr_storage& address, socklen_t length) {
  char host[NI_MAXHOST];
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, nullptr, 0,
                    NI_NUMERICHOST) != 0) {
    return "?";
  }
  return host;
}

}  // namespace

struct HttpServer::State {
  HttpLimits limits;
  HttpHandler handler;
  HttpLog log;
  std::mutex logMutex;

  std::optional<FileDescriptor> listening;
  // Written once by Stop and never read, so that it stays readable for every waiter.
  std::optional<FileDescriptor> stopRead, stopWrite;
  std::atomic<bool> stopping{false};

  struct Connection {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::list<Connection> connections;  // the accepting thread's alone
  std::atomic<std::size_t> open{0};

  void Log(const std::string& client, const HttpRequest* request, int status, std::uint64_t bodyBytes,
           Clock::time_point start, std::string_view note) {
    if (!log) return;
    AccessEntry entry;
    entry.time = std::chrono::system_clock::now();
    entry.client = client;
    entry.request = request;
    entry.status = status;
    entry.bodyBytes = bodyBytes;
    entry.duration = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    entry.note = note;
    const std::string line = AccessLogLine(entry);
    std::lock_guard lock(logMutex);
    log(line);
  }

  // Answers with a short error reply and ends the connection: sends the reply, stops
  // sending, reads on for a little while so that the reply is not lost to a reset.
  void Fail(int fd, const std::string& client, const HttpRequest* request, int status, std::string_view why,
            Clock::time_point start) {
    HttpResponse response;
    response.Refuse(status, why);
    const std::string head = ResponseHead(response, true);
    if (SendAll(fd, head + std::string(response.Body()), limits.sendStallTime)) {
      ::shutdown(fd, SHUT_WR);
      std::string drained;
      std::size_t total = 0;
      const auto until = Clock::now() + LingerTime;
      while (total < LingerBytes && ReadSome(fd, drained, until, -1) == Read::Some) {
        total += drained.size();
        drained.clear();
      }
    }
    Log(client, request, status, response.Body().size(), start, response.note);
  }

  void Serve(int fd, const std::string& client) {
    std::string pending;  // bytes read past the request being served
    for (std::size_t served = 0; served < limits.requestsPerConnection; ++served) {
      const auto waitStart = Clock::now();
      const auto headDeadline = waitStart + limits.headTime;
      std::size_t headEnd = HeadEnd(pending);
      while (headEnd == std::string::npos) {
        if (pending.size() > limits.maxHeadBytes) {
          return Fail(fd, client, nullptr, 431, "the request head is too long", waitStart);
        }
        switch (ReadSome(fd, pending, headDeadline, stopRead->Get())) {
          case Read::Some: break;
          case Read::Closed:
          case Read::Stopped: return;
          case Read::TimedOut:
            if (pending.empty()) return;  // an idle connection
            return Fail(fd, client, nullptr, 408, "the request head did not come in time", waitStart);
        }
        headEnd = HeadEnd(pending);
      }
      if (headEnd > limits.maxHeadBytes) {
        return Fail(fd, client, nullptr, 431, "the request head is too long", waitStart);
      }
      HeadReading reading = ReadRequestHead(std::string_view(pending).substr(0, headEnd));
      pending.erase(0, headEnd);
      if (!reading.request) return Fail(fd, client, nullptr, reading.status, reading.problem, waitStart);
      HttpRequest& request = *reading.request;

      if (request.contentLength > limits.maxBodyBytes) {
        return Fail(fd, client, &request, 413, "the request body is too large", waitStart);
      }
      const auto length = static_cast<std::size_t>(request.contentLength);
      if (request.expectsContinue && pending.size() < length &&
          !SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", limits.sendStallTime)) {
        return;
      }
      const auto bodyDeadline = Clock::now() + limits.bodyTime;
      while (pending.size() < length) {
        switch (ReadSome(fd, pending, bodyDeadline, -1)) {
          case Read::Some: break;
          case Read::Closed:
          case Read::Stopped: return;
          case Read::TimedOut: return Fail(fd, client, &request, 408, "the request body did not come in time", waitStart);
        }
      }
      request.body = pending.substr(0, length);
      pending.erase(0, length);

      HttpResponse response;
      try {
        handler(request, response);
      } catch (...) {
        response = HttpResponse();
        response.Refuse(500, "the service failed on this request");
      }
      const bool closeAfter =
          !request.keepAlive || served + 1 == limits.requestsPerConnection || stopping.load();
      const std::string_view body = request.method == "HEAD" ? std::string_view() : response.Body();
      const bool sent = SendAll(fd, ResponseHead(response, closeAfter), limits.sendStallTime) &&
                        SendAll(fd, body, limits.sendStallTime);
      Log(client, &request, response.status, sent ? body.size() : 0, waitStart, response.note);
      if (!sent || closeAfter) return;
    }
  }

  // Refuses a connection over the cap: a 503 if the socket takes it at once, then closed.
  void RefuseBusy(int fd, const std::string& client) {
    HttpResponse response;
    response.Refuse(503, "too many connections; try again shortly");
    response.headers.emplace_back("Retry-After", "1");
    const std::string reply = ResponseHead(response, true) + std::string(response.Body());
    [[maybe_unused]] const ssize_t sent = ::send(fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    Log(client, nullptr, 503, response.Body().size(), Clock::now(), response.note);
  }

  void ReapFinished() {
    for (auto it = connections.begin(); it != connections.end();) {
      if (it->done.load()) {
        it->thread.join();
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  }

  void Accept() {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    FileDescriptor fd(::accept4(listening->Get(), reinterpret_cast<sockaddr*>(&address), &length,
                                SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.Valid()) {
      // Out of descriptors: wait a little rather than spin on the pending connection.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        WaitFor(stopRead->Get(), POLLIN, Clock::now() + std::chrono::milliseconds(100), -1);
      }
      return;
    }
    std::string client = NumericAddress(address, length);
    ReapFinished();
    if (open.load() >= limits.maxConnections) return RefuseBusy(fd.Get(), client);
    Connection& connection = connections.emplace_back();
    ++open;
    try {
      connection.thread = std::thread([this, &connection, fd = std::move(fd), client = std::move(client)] {
        Serve(fd.Get(), client);
        --open;
        connection.done = true;
      });
    } catch (const std::system_error&) {
      --open;
      connections.pop_back();
    }
  }
};

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler, HttpLog log) : state_(std::make_unique<State>()) {
  state_->limits = limits;
  state_->handler = std::move(handler);
  state_->log = std::move(log);
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    state_->stopRead.emplace(ends[0]);
    state_->stopWrite.emplace(ends[1]);
  }
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind(std::string_view address, int port, std::string& problem) {
  if (!state_->stopRead) {
    problem = "no pipe for stopping";
    return -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string host(address);
  const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (error != 0) {
    problem = host + " is no numeric address: " + ::gai_strerror(error);
    return -1;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, &::freeaddrinfo);
  FileDescriptor fd(::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  if (!fd.Valid() || ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(fd.Get(), found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd.Get(), 128) != 0) {
    problem = "cannot listen on " + host + " port " + std::to_string(port) + ": " + std::strerror(errno);
    return -1;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    problem = std::string("cannot read the bound port: ") + std::strerror(errno);
    return -1;
  }
  const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                    : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  state_->listening.emplace(std::move(fd));
  return boundPort;
}

bool HttpServer::Serve() {
  State& s = *state_;
  if (!s.listening) return false;
  while (!s.stopping.load()) {
    pollfd fds[2] = {{s.listening->Get(), POLLIN, 0}, {s.stopRead->Get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) break;
    if (fds[0].revents & POLLIN) s.Accept();
  }
  // New connections are refused from here on; those open end once their request is
  // answered, and idle ones at once (the stop pipe stays readable).
  s.listening.reset();
  for (auto& connection : s.connections) connection.thread.join();
  s.connections.clear();
  return true;
}

void HttpServer::Stop() {
  State& s = *state_;
  if (s.stopping.exchange(true) || !s.stopWrite) return;
  const char wake = 1;
  [[maybe_unused]] const ssize_t written = ::write(s.stopWrite->Get(), &wake, 1);
}

std::size_t HttpServer::OpenConnections() const { return state_->open.load(); }

}  // namespace signmaker::services
