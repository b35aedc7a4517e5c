// signmaker-services: the program's three remote services (the sign photos, the version
// channel, the update package) on one HTTP server, each under the host that this build's
// program reaches it by.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "deployment.h"
#include "platform/linux/file_descriptor.h"
#include "services/catalogue_styles.h"
#include "services/log_writer.h"
#include "services/options.h"
#include "services/stand_in_server.h"
#include "services/update_package.h"
#include "services/version_reply.h"

namespace {

using namespace signmaker::services;

void PrintHosts(const StandInHosts& hosts) {
  std::printf("service http://%s/\nversion http://%s/\npackage %s\n", hosts.service.c_str(), hosts.version.c_str(),
              SIGNMAKER_PACKAGE_URL);
}

// Writes `text` to `path` through a new file beside it, renamed over it once whole, so
// that a web server serving `path` reads the old text or the new one, never a part.
bool WriteWhole(const std::string& path, std::string_view text, std::string& problem) {
  const std::string part = path + ".part";
  signmaker::platform::FileDescriptor file(::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  std::size_t written = 0;
  while (file.Valid() && written < text.size()) {
    const ssize_t count = ::write(file.Get(), text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  if (!file.Valid() || written != text.size() || !file.Close() || ::rename(part.c_str(), path.c_str()) != 0) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(part.c_str());
    return false;
  }
  return true;
}

// Makes room for the descriptors that `connections` need (each its socket, and a file
// while it is sent the package), raising the soft limit up to the hard one.
bool EnoughDescriptors(std::size_t connections, std::string& problem) {
  const rlim_t needed = 2 * static_cast<rlim_t>(connections) + 64;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return true;
  if (limit.rlim_cur >= needed) return true;
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= needed) {
    limit.rlim_cur = needed;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) return true;
  }
  problem = std::to_string(connections) + " connections need " + std::to_string(needed) +
            " file descriptors; the limit is " + std::to_string(limit.rlim_max);
  return false;
}

int Fail(const std::string& problem) {
  std::fprintf(stderr, "signmaker-services: %s\n", problem.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    }
  }
  std::string problem;
  const auto options = ParseOptions(arguments, problem);
  if (!options) {
    std::fprintf(stderr, "signmaker-services: %s\n%s", problem.c_str(), Usage);
    return 2;
  }
  StandInConfig config;
  if (options->printVersion) {
    std::printf("signmaker-services %s\n", SIGNMAKER_VERSION);
    return 0;
  }
  if (options->printHosts) {
    PrintHosts(config.hosts);
    return 0;
  }
  if (!options->versionReplyFile.empty()) {
    return WriteWhole(options->versionReplyFile, VersionReply(config.hosts.version, options->publishVersion), problem)
               ? 0
               : Fail(problem);
  }

  // A reader of standard output or error that goes away must not end the server: writes
  // to it fail instead. SIGTERM and SIGINT stop the server; they are taken by one thread
  // alone (below), so they are blocked before any other thread starts, and the threads
  // inherit that.
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  if (!EnoughDescriptors(options->maxConnections, problem)) return Fail(problem);
  if (!options->secretFile.empty()) {
    auto seal = PictureSeal::FromSecretFile(options->secretFile, problem);
    if (!seal) return Fail(problem);
    config.seal = std::move(*seal);
  }
  auto package = options->packageFile.empty()
                           ? PackageFromBytes(UpdatePackage(options->publishVersion, options->packageSize), problem)
                           : OpenPackageFile(options->packageFile, MaxPackageSize, problem);
  if (!package) return Fail(problem);

  LogWriter log(STDERR_FILENO);
  config.styles = CatalogueStyles();
  config.version = options->publishVersion;
  config.package = std::move(*package);
  config.limits.maxConnections = options->maxConnections;
  config.limits.maxConnectionsPerAddress = options->maxConnectionsPerAddress;
  config.limits.idleTime = std::chrono::seconds(options->idleSeconds);
  config.limits.stopTime = std::chrono::seconds(options->stopSeconds);
  config.log = [&log](std::string_view line) { log.Write(line); };
  StandInServer server(std::move(config));
  const int port = server.Bind(options->address, options->port, problem);
  if (port < 0) return Fail(problem);
  std::printf("%d\n", port);
  std::fflush(stdout);

  std::thread stopper([&server, &stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  });
  const bool served = server.Serve();
  // When Serve ended otherwise than by a signal, the waiting thread gets one of its own.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return served ? 0 : 1;
}
