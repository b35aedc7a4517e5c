#include "services/http_server.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "platform/linux/file_descriptor.h"
#include "services/access_log.h"

namespace signmaker::services {
namespace {

using Clock = std::chrono::steady_clock;
using platform::FileDescriptor;

// A body announced longer than the limit is read and dropped before the refusal, up to
// this size; a longer one is refused at once.
constexpr std::uint64_t DropLimit = 4 << 20;

// One connection as the server sees it: the client, and the request it carries now.
// The library holds it as the connection's context from its start to its close;
// requests on one connection come one after the other.
struct Exchange {
  std::string client;
  // The request being read or answered, from its request line on.
  std::string target;  // as sent
  Clock::time_point start;
  bool presented = false;  // its head has come: it is in hand, and its end is logged
  HttpRequest request;
  bool dropBody = false;  // its body is too long: read and dropped, then refused
  // What the log tells of the reply.
  int status = 0;
  std::uint64_t bodyBytes = 0;
  std::string note;
  std::optional<std::string> loggedTarget;
};

std::string NumericAddress(const sockaddr* address) {
  if (address == nullptr) return "?";
  const socklen_t length = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
  char host[NI_MAXHOST];
  if (::getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) return "?";
  return host;
}

MHD_Result CollectField(void* fields, MHD_ValueKind, const char* name, const char* value) {
  static_cast<std::vector<HttpField>*>(fields)->emplace_back(name, value != nullptr ? value : "");
  return MHD_YES;
}

// What the log adds when a request ended otherwise than with its whole reply sent.
std::string_view EndNote(MHD_RequestTerminationCode end) {
  switch (end) {
    case MHD_REQUEST_TERMINATED_COMPLETED_OK: return "";
    case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED: return "unfinished: the client was silent too long";
    case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN: return "unfinished: the server stopped";
    case MHD_REQUEST_TERMINATED_READ_ERROR:
    case MHD_REQUEST_TERMINATED_CLIENT_ABORT: return "unfinished: the client went away";
    default: return "unfinished: the connection failed";
  }
}

}  // namespace

struct HttpServer::State {
  HttpLimits limits;
  HttpHandler handler;
  HttpLog log;
  std::mutex logMutex;

  std::optional<FileDescriptor> listening;
  std::atomic<std::size_t> open{0};
  // Once set, every reply closes its connection.
  std::atomic<bool> stopping{false};
  std::mutex mutex;  // over the two below; the library's callbacks take it
  std::condition_variable changed;
  bool stopAsked = false;
  std::size_t inHand = 0;  // requests presented and not yet done with
  // Over the two below, never taken in a callback of the library, so that the library
  // may wait for its callbacks while it is held.
  std::mutex daemonMutex;
  MHD_Daemon* daemon = nullptr;  // while Serve runs
  bool quiesced = false;

  // Refuses new connections from now on, at once: the library lets go of the listening
  // socket, and shutting it down ends its queue of connections. Once the daemon runs
  // and the stop is asked for.
  void Quiesce() {
    std::lock_guard lock(daemonMutex);
    if (quiesced || daemon == nullptr) return;
    quiesced = true;
    stopping = true;
    MHD_quiesce_daemon(daemon);
    ::shutdown(listening->Get(), SHUT_RDWR);
  }

  void Write(std::string_view line) {
    if (!log) return;
    std::lock_guard lock(logMutex);
    log(line);
  }

  void Log(const Exchange& exchange, MHD_RequestTerminationCode end) {
    if (!log) return;
    std::string note = exchange.note;
    if (const std::string_view more = EndNote(end); !more.empty()) note += (note.empty() ? "" : " ") + std::string(more);
    AccessEntry entry;
    entry.time = std::chrono::system_clock::now();
    entry.client = exchange.client;
    entry.host = exchange.request.host;
    entry.method = exchange.request.method;
    entry.target = exchange.loggedTarget ? *exchange.loggedTarget : exchange.target;
    entry.status = exchange.status;
    entry.bodyBytes = exchange.bodyBytes;
    entry.duration = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exchange.start);
    entry.note = note;
    Write(AccessLogLine(entry));
  }

  MHD_Result Respond(MHD_Connection* connection, Exchange& exchange, const HttpResponse& response) {
    MHD_Response* reply = nullptr;
    if (const auto& part = response.File()) {
      const int file = ::fcntl(part->file, F_DUPFD_CLOEXEC, 0);
      if (file >= 0) {
        reply = MHD_create_response_from_fd_at_offset64(part->length, file, part->offset);
        if (reply == nullptr) ::close(file);
      }
    } else {
      const std::string& body = response.Body();
      reply = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    }
    exchange.status = response.status;
    exchange.note = response.note;
    exchange.loggedTarget = response.loggedTarget;
    if (reply == nullptr) {
      exchange.note += (exchange.note.empty() ? "" : " ") + std::string("no reply: out of memory or descriptors");
      return MHD_NO;
    }
    for (const auto& [name, value] : response.headers) MHD_add_response_header(reply, name.c_str(), value.c_str());
    if (!response.Type().empty()) MHD_add_response_header(reply, MHD_HTTP_HEADER_CONTENT_TYPE, response.Type().c_str());
    if (stopping.load()) MHD_add_response_header(reply, MHD_HTTP_HEADER_CONNECTION, "close");
    exchange.bodyBytes = exchange.request.method == "HEAD" ? 0 : response.BodySize();
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), reply);
    MHD_destroy_response(reply);
    return queued;
  }

  MHD_Result Refuse(MHD_Connection* connection, Exchange& exchange, int status, std::string_view why) {
    HttpResponse response;
    response.Refuse(status, why);
    return Respond(connection, exchange, response);
  }

  // The library's request handler: called once the head has come, once per piece of the
  // body, and once more when the body is whole.
  MHD_Result Access(MHD_Connection* connection, const char* url, const char* method, const char* upload,
                    std::size_t* uploadSize, Exchange* exchange) {
    if (exchange == nullptr) return MHD_NO;  // a connection without its context: out of memory
    HttpRequest& request = exchange->request;
    if (!exchange->presented) {
      exchange->presented = true;
      {
        std::lock_guard lock(mutex);
        ++inHand;
      }
      request = HttpRequest();
      request.method = method;
      request.path = url;
      MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectField, &request.headers);
      MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &CollectField, &request.query);
      request.host = HostOfLine(request.Header(MHD_HTTP_HEADER_HOST));
      // A body announced too long is refused unkept. A client that waits for leave to
      // send it, or announces more than is worth reading, is answered at once; one that
      // sends it anyway has it read and dropped first, so that it reads the refusal
      // rather than a reset of its connection.
      const std::string_view length = request.Header(MHD_HTTP_HEADER_CONTENT_LENGTH);
      std::uint64_t announced = 0;
      const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), announced);
      if ((error == std::errc() && announced > limits.maxBodyBytes) || error == std::errc::result_out_of_range) {
        exchange->dropBody = true;
        if (announced > DropLimit || error != std::errc() || !request.Header(MHD_HTTP_HEADER_EXPECT).empty()) {
          return Refuse(connection, *exchange, 413, "the request body is too large");
        }
      }
      return MHD_YES;
    }
    if (*uploadSize != 0) {
      if (!exchange->dropBody) {
        // A body without announced length that grows past the limit ends its connection.
        if (request.body.size() + *uploadSize > limits.maxBodyBytes) {
          exchange->status = 413;
          exchange->note = "\"the request body is too large\"";
          return MHD_NO;
        }
        request.body.append(upload, *uploadSize);
      }
      *uploadSize = 0;
      return MHD_YES;
    }
    if (exchange->dropBody) return Refuse(connection, *exchange, 413, "the request body is too large");
    HttpResponse response;
    try {
      handler(request, response);
    } catch (...) {
      response = HttpResponse();
      response.Refuse(500, "the service failed on this request");
    }
    return Respond(connection, *exchange, response);
  }

  void Done(Exchange* exchange, MHD_RequestTerminationCode end) {
    if (exchange == nullptr || !exchange->presented) return;
    exchange->presented = false;
    Log(*exchange, end);
    exchange->request = HttpRequest();  // a body kept no longer than its request
    {
      std::lock_guard lock(mutex);
      --inHand;
    }
    changed.notify_all();
  }

  // The library's callbacks, with this state as their closure.
  static MHD_Result OnRequest(void* state, MHD_Connection* connection, const char* url, const char* method,
                              const char*, const char* upload, std::size_t* uploadSize, void** context) {
    return static_cast<State*>(state)->Access(connection, url, method, upload, uploadSize,
                                              static_cast<Exchange*>(*context));
  }

  // The first sight of a request, with its target as sent: the exchange starts over.
  static void* OnRequestLine(void*, const char* target, MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* exchange = info != nullptr ? static_cast<Exchange*>(info->socket_context) : nullptr;
    if (exchange != nullptr) {
      exchange->target = target;
      exchange->start = Clock::now();
      exchange->status = 0;
      exchange->bodyBytes = 0;
      exchange->note.clear();
      exchange->loggedTarget.reset();
      exchange->dropBody = false;
    }
    return exchange;
  }

  static void OnRequestDone(void* state, MHD_Connection*, void** context, MHD_RequestTerminationCode end) {
    static_cast<State*>(state)->Done(static_cast<Exchange*>(*context), end);
  }

  static void OnConnection(void* state, MHD_Connection* connection, void** context,
                           MHD_ConnectionNotificationCode what) {
    State& s = *static_cast<State*>(state);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* exchange = new (std::nothrow) Exchange;
      if (exchange != nullptr) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        exchange->client = NumericAddress(info != nullptr ? info->client_addr : nullptr);
      }
      *context = exchange;
      ++s.open;
    } else {
      delete static_cast<Exchange*>(*context);
      *context = nullptr;
      --s.open;
    }
  }

  static void OnLibraryMessage(void* state, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string_view message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);
    static_cast<State*>(state)->Write("http: " + std::string(message));
  }
};

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler, HttpLog log) : state_(std::make_unique<State>()) {
  state_->limits = limits;
  state_->handler = std::move(handler);
  state_->log = std::move(log);
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind(std::string_view address, int port, std::string& problem) {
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
      ::bind(fd.Get(), found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd.Get(), SOMAXCONN) != 0) {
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
  // A thread per connection: a handler may take its time (drawing a picture) without
  // holding up other connections.
  const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_AUTO |
                         MHD_USE_ITC | MHD_USE_ERROR_LOG;
  MHD_Daemon* daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, &State::OnRequest, &s,
      MHD_OPTION_EXTERNAL_LOGGER, &State::OnLibraryMessage, &s,
      MHD_OPTION_LISTEN_SOCKET, s.listening->Get(),
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(s.limits.maxConnections),
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(s.limits.maxConnectionsPerAddress),
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(s.limits.idleTime.count()),
      MHD_OPTION_NOTIFY_CONNECTION, &State::OnConnection, &s,
      MHD_OPTION_URI_LOG_CALLBACK, &State::OnRequestLine, &s,
      MHD_OPTION_NOTIFY_COMPLETED, &State::OnRequestDone, &s,
      MHD_OPTION_END);
  if (daemon == nullptr) {
    s.Write("http: the HTTP library did not start");
    return false;
  }
  {
    std::lock_guard lock(s.daemonMutex);
    s.daemon = daemon;
  }
  {
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&s] { return s.stopAsked; });
  }
  s.Quiesce();
  {
    std::unique_lock lock(s.mutex);
    s.changed.wait_until(lock, Clock::now() + s.limits.stopTime, [&s] { return s.inHand == 0; });
  }
  {
    std::lock_guard lock(s.daemonMutex);
    s.daemon = nullptr;
  }
  MHD_stop_daemon(daemon);
  s.listening.reset();
  return true;
}

void HttpServer::Stop() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopAsked = true;
  }
  s.Quiesce();
  s.changed.notify_all();
}

std::size_t HttpServer::OpenConnections() const { return state_->open.load(); }

}  // namespace signmaker::services
