#pragma once
// The HTTP server of signmaker-services: libmicrohttpd, a library made for facing
// clients, carries the connections (reading heads, keep-alive, pipelining, time and
// connection limits); this server hands each whole request to a handler, sends its
// reply and writes the access log.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/http_request.h"
#include "services/http_response.h"

namespace signmaker::services {

struct HttpLimits {
  // Connections served at once; more are closed by the library as they come.
  std::size_t maxConnections = 64;
  // Connections from one client address at once; 0 for no limit (behind a proxy on the
  // same machine, every connection comes from its address).
  std::size_t maxConnectionsPerAddress = 16;
  // A connection on which nothing moves for this long is closed: a head or a body that
  // stalls, a reply that the client takes nothing of, an idle keep-alive connection.
  std::chrono::seconds idleTime{10};
  // A body longer than this is refused with 413 (announced) or cut off (chunked).
  std::uint64_t maxBodyBytes = 1 << 20;
  // On Stop, the requests in hand get this long to be answered; then every
  // connection is closed.
  std::chrono::milliseconds stopTime{10'000};
};

// Answers one request; runs on the request's connection thread, any number at once.
// An exception it throws is answered 500.
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;
// Receives one access-log line per reply (AccessLogLine), and the library's own
// complaints, without line break, from one thread at a time. May be empty.
using HttpLog = std::function<void(std::string_view line)>;

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandler handler, HttpLog log);
  // Stops the server; the thread running Serve must have returned before.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on `address` (a numeric IPv4 or IPv6 address; "::" takes both families where
  // the system lets it) and `port` (0: a free one). Returns the port, or -1 with the
  // reason in `problem`. Once, before Serve.
  int Bind(std::string_view address, int port, std::string& problem);
  // Serves until Stop; then gives the requests in hand up to HttpLimits::stopTime to be
  // answered (each reply closing its connection), closes every connection and returns.
  // False when not bound or when the library cannot start (the reason goes to the log).
  bool Serve();
  // Ends Serve: once it returns (or, before Serve runs, once Serve starts), new
  // connections are refused. Any thread, any number of times.
  void Stop();
  // Connections open now.
  std::size_t OpenConnections() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace signmaker::services
