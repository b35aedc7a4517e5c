#pragma once
// The HTTP/1.1 server of signmaker-services, made to face the internet: every client is
// untrusted, so the size and time of what it sends and the number of connections are
// bounded, and one slow or hostile client costs the others nothing but its own slot.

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
  // Connections served at once; one more is answered 503 and closed at once.
  std::size_t maxConnections = 64;
  // Request line and headers; a longer head is answered 431.
  std::size_t maxHeadBytes = 16 * 1024;
  // A body announced longer is answered 413 without being read.
  std::uint64_t maxBodyBytes = 1 << 20;
  // From the moment a connection waits for a request to the end of its head; a head
  // that has begun and is not whole by then is answered 408, an idle connection closed.
  std::chrono::milliseconds headTime{10'000};
  // For the whole body, once the head is read; a body not whole by then is answered 408.
  std::chrono::milliseconds bodyTime{30'000};
  // A reply that the client takes no byte of for this long is given up.
  std::chrono::milliseconds sendStallTime{30'000};
  // Requests on one connection before the server closes it.
  std::size_t requestsPerConnection = 100;
};

// Answers one request; runs on the request's connection thread, any number at once.
// An exception it throws is answered 500.
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;
// Receives one access-log line per reply (AccessLogLine), without line break, from one
// thread at a time. May be empty.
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
  // Accepts and serves connections, each on a thread of its own, until Stop; then
  // closes the listening socket, lets every request already read be answered, closes
  // the connections and returns when their threads have ended. False when not bound.
  bool Serve();
  // Ends Serve. Any thread, any number of times, before or while Serve runs.
  void Stop();
  // Connections being served now.
  std::size_t OpenConnections() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace signmaker::services
