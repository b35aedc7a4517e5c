#pragma once
// nginx from the system serving a folder on loopback, for tests and benchmarks that
// need a real HTTP server with range requests.
//
// It runs in the foreground as a child process with a configuration generated in
// a temporary folder, on 127.0.0.1 and a free port. The destructor ends it and
// removes the temporary folder (not the served folder). The test programs of the
// Windows tree use the nginx that CTest runs for them instead (nginx_server_wine.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace signmaker::testing {

class NginxServer {
 public:
  // Serves the files of `root`. A `rateLimit` above 0 limits each connection to
  // that many bytes per second. Fails the calling test (and has port 0) when nginx
  // cannot be started.
  explicit NginxServer(std::string root, std::int64_t rateLimit = 0);
#ifndef _WIN32
  // A site of the test's own: directives of nginx's http block and server blocks, with
  // "@LISTEN@" where the address and port to listen on go.
  struct Site {
    std::string text;
  };
  explicit NginxServer(Site site);
  // What nginx has written to its error log so far.
  std::string ErrorLog() const;
#endif
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT" followed by `path`.
  std::string Url(std::string_view path) const;

 private:
  std::string root_;
  std::int64_t rateLimit_;
  std::string folder_;  // Linux: nginx's own files; Windows: the served folder's URL path
  int port_ = 0;
#ifndef _WIN32
  void Start();
  // Starts nginx on `port`; true once it accepts connections.
  bool StartOn(int port);

  std::optional<std::string> site_;
  void End();

  pid_t pid_ = -1;
#endif
};

}  // namespace signmaker::testing
