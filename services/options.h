#pragma once
// The command line of signmaker-services.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace signmaker::services {

struct Options {
  std::string address = "127.0.0.1";      // numeric IPv4 or IPv6 address to listen on
  int port = 0;                           // 0: a free port
  std::string version = "6.4";            // published on the version channel
  std::uint64_t packageSize = 400 * 1024; // bytes of data in the made-up update package
  std::string packageFile;                // served as the update package instead, when set
  std::size_t maxConnections = 64;        // served at once
  int headerSeconds = 10;                 // for a request's head
  bool printHosts = false;                // print the served URLs and end
};

// Largest update package: it is held in memory, and the program's downloader counts
// in 32-bit signed sizes.
inline constexpr std::uint64_t MaxPackageSize = 1u << 30;

// The options of `arguments` (without the program name): --address A, --port N,
// --version TEXT, --package-size N, --package-file PATH, --max-connections N,
// --header-timeout SECONDS, each as "--name value" or "--name=value", and --hosts.
// Nothing, with the reason in `problem`, for an unknown option, a missing or bad
// value, a port outside 0 to 65535, a version that is empty or holds "&", a size
// above MaxPackageSize, both --package-size and --package-file, a connection cap
// outside 1 to 10000 or a header time outside 1 to 600 seconds.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& problem);

inline constexpr const char* Usage =
    "usage: signmaker-services [--address A] [--port N] [--version TEXT]\n"
    "                          [--package-size BYTES | --package-file PATH]\n"
    "                          [--max-connections N] [--header-timeout SECONDS] [--hosts]\n"
    "  --address A              listen on this numeric address (127.0.0.1); :: or 0.0.0.0 for all\n"
    "  --port N                 listen on port N; 0 (the default) picks a free port\n"
    "  --version TEXT           the version that the version channel publishes (6.4)\n"
    "  --package-size N         bytes of data in the made-up update package (409600)\n"
    "  --package-file PATH      serve this file as the update package instead\n"
    "  --max-connections N      connections served at once; more are answered 503 (64)\n"
    "  --header-timeout S       seconds a client has for a request's head (10)\n"
    "  --hosts                  print the URLs of the three services of this build and end\n"
    "Each service answers requests whose Host line names its host. Prints the port on\n"
    "stdout once it listens, then one access-log line per reply on stderr; ends cleanly\n"
    "on SIGTERM or SIGINT once the requests in hand are answered.\n";

}  // namespace signmaker::services
