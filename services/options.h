#pragma once
// The command line of signmaker-services.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace signmaker::services {

struct Options {
  std::string address = "127.0.0.1";       // numeric IPv4 or IPv6 address to listen on
  int port = 0;                            // 0: a free port
  std::string publishVersion = "6.4";      // published on the version channel
  std::uint64_t packageSize = 400 * 1024;  // bytes of data in the made-up update package
  std::string packageFile;                 // served as the update package instead, when set
  std::string secretFile;                  // seals picture addresses; a secret of its own when empty
  std::size_t maxConnections = 64;         // served at once
  std::size_t maxConnectionsPerAddress = 16;  // from one client address at once; 0: no limit
  int idleSeconds = 10;                    // a connection on which nothing moves is closed
  int stopSeconds = 10;                    // for the requests in hand, once told to stop
  std::string versionReplyFile;            // write the version channel's reply here and end
  bool printHosts = false;                 // print the served URLs and end
  bool printVersion = false;               // print the program's own version and end
};

// Largest update package: the program's downloader counts in 32-bit signed sizes.
inline constexpr std::uint64_t MaxPackageSize = 1u << 30;

// The options of `arguments` (without the program name): --address A, --port N,
// --publish-version TEXT, --package-size N, --package-file PATH, --secret-file PATH,
// --max-connections N, --max-connections-per-address N, --idle-timeout SECONDS,
// --stop-timeout SECONDS, --write-version-reply PATH, each as "--name value" or
// "--name=value", and --hosts and --version. Nothing, with the reason in `problem`, for
// an unknown option, a missing or bad value, a port outside 0 to 65535, a version that
// is empty or holds "&", a size above MaxPackageSize, both --package-size and
// --package-file, a connection cap outside 1 to 10000 (0 to 10000 per address), or a
// time outside 1 to 600 seconds.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& problem);

inline constexpr const char* Usage =
    "usage: signmaker-services [--address A] [--port N] [--publish-version TEXT]\n"
    "                          [--package-size BYTES | --package-file PATH] [--secret-file PATH]\n"
    "                          [--max-connections N] [--max-connections-per-address N]\n"
    "                          [--idle-timeout SECONDS] [--stop-timeout SECONDS]\n"
    "       signmaker-services [--publish-version TEXT] --write-version-reply PATH\n"
    "       signmaker-services --hosts | --version | --help\n"
    "  --address A              listen on this numeric address (127.0.0.1); :: or 0.0.0.0 for all\n"
    "  --port N                 listen on port N; 0 (the default) picks a free port\n"
    "  --publish-version TEXT   the version that the version channel publishes (6.4)\n"
    "  --package-size N         bytes of data in the made-up update package (409600)\n"
    "  --package-file PATH      serve this file as the update package instead\n"
    "  --secret-file PATH       seal picture addresses with the secret in this file, so that\n"
    "                           every instance with the same file serves every address; without\n"
    "                           it, an instance makes a secret of its own at start\n"
    "  --max-connections N      connections served at once (64)\n"
    "  --max-connections-per-address N\n"
    "                           connections from one client address at once; 0 for no limit (16)\n"
    "  --idle-timeout S         seconds after which a connection on which nothing moves is closed (10)\n"
    "  --stop-timeout S         seconds that the requests in hand get once told to stop (10)\n"
    "  --write-version-reply PATH\n"
    "                           write the version channel's reply for the published version to\n"
    "                           PATH (for a web server that serves it as a file) and end\n"
    "  --hosts                  print the URLs of the three services of this build and end\n"
    "  --version                print the program's version and end\n"
    "Each service answers requests whose Host line names its host. Prints the port on\n"
    "stdout once it listens, then one access-log line per reply on stderr; logs keep no\n"
    "words that people write. Ends on SIGTERM or SIGINT once the requests in hand are\n"
    "answered, or when the stop timeout has passed.\n";

}  // namespace signmaker::services
