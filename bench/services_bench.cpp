// The services on loopback, side by side in one run, measured with wrk (each measure for
// a few seconds over a number of connections):
//   - the version text and a 1 MiB range of the package, straight from an instance,
//     through nginx passing them on to it, and from nginx alone (the package's site,
//     which serves them as files);
//   - makes, a sign post and then the picture that its reply names (bench/make_signs.lua,
//     words of their own for every make), from one instance and from two behind nginx.
// nginx's limits per client address are lifted: every request here comes from one.
// Prints requests per second as a table, with each one's ratio to the instance alone.
// Arguments: [seconds per measure] [connections].
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/startup_checks.h"
#include "services/stand_in_server.h"
#include "services/update_package.h"
#include "tests/services/nginx_site.h"
#include "tests/services/services_process.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace signmaker::services;
using signmaker::testing::NginxServer;

struct Options {
  int seconds = 5;
  int connections = 10;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Requests per second that wrk measured against `url` with `arguments`; 0 when it failed
// or saw errors (any status but 2xx counts as one, as does a broken connection).
double Wrk(const Options& options, const std::string& url, std::vector<std::string> arguments) {
  std::vector<std::string> words = {"wrk", "--latency", "-t", "2", "-c", std::to_string(options.connections), "-d",
                                    std::to_string(options.seconds) + "s"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  words.push_back(url);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  const bool started = posix_spawnp(&pid, "wrk", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string report;
  char piece[4096];
  for (ssize_t got; (got = ::read(out[0], piece, sizeof piece)) > 0;) report.append(piece, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 1;
  if (started) ::waitpid(pid, &status, 0);
  const std::size_t at = report.find("Requests/sec:");
  if (!started || status != 0 || at == std::string::npos) return 0;
  if (report.find("Non-2xx or 3xx responses") != std::string::npos || report.find("Socket errors") != std::string::npos) {
    std::fprintf(stderr, "wrk saw errors on %s:\n%s\n", url.c_str(), report.c_str());
    return 0;
  }
  return std::strtod(report.c_str() + at + 13, nullptr);
}

void Row(const char* what, double instance, double through, double alone) {
  const auto cell = [instance](double value) {
    char text[64];
    if (value <= 0) return std::string("-");
    std::snprintf(text, sizeof text, "%.0f (%.2fx)", value, instance > 0 ? value / instance : 0.0);
    return std::string(text);
  };
  std::printf("| %-28s | %10.0f | %-18s | %-18s |\n", what, instance, cell(through).c_str(), cell(alone).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (argc > 1) options.seconds = std::atoi(argv[1]);
  if (argc > 2) options.connections = std::atoi(argv[2]);

  signmaker::testing::TempFolder folder;
  const fs::path files = folder.Path() / "files";
  fs::create_directories(files);
  const StandInHosts hosts = BuildHosts();
  const fs::path package = files / hosts.packagePath.substr(hosts.packagePath.rfind('/') + 1);
  std::ofstream(package, std::ios::binary) << UpdatePackage("6.5", 8 << 20);
  const fs::path secret = folder.Path() / "secret";
  std::ofstream(secret, std::ios::binary) << "a secret of the benchmark's own, 32 bytes or more";
  ::chmod(secret.c_str(), 0600);
  if (RunServices({"--publish-version", "6.5", "--write-version-reply", (files / "version.js").string()}).exitCode != 0) {
    std::fprintf(stderr, "cannot write the version reply\n");
    return 1;
  }
  const std::vector<std::string> instanceOptions = {"--secret-file",       secret.string(), "--package-file",
                                                    package.string(),      "--max-connections", "512",
                                                    "--max-connections-per-address", "0"};
  ServicesProcess first(instanceOptions), second(instanceOptions);

  // The package's site, limits lifted, in front of both instances; and nginx passing
  // everything on to the first one alone.
  std::string site = NginxSite(files, folder.Path(), {first.Port(), second.Port()});
  site = Replaced(Replaced(site, "rate=20r/s", "rate=1000000r/s"), "rate=2r/s", "rate=1000000r/s");
  site = Replaced(Replaced(site, "burst=40", "burst=1000000"), "burst=10", "burst=1000000");
  site = Replaced(site, "limit_conn signmaker_connections 16;", "limit_conn signmaker_connections 60000;");
  NginxServer alone(NginxServer::Site{site});
  NginxServer through(NginxServer::Site{
      "upstream instance { server 127.0.0.1:" + std::to_string(first.Port()) +
      "; keepalive 16; }\n"
      "server {\n  listen @LISTEN@;\n  access_log off;\n  location / {\n    proxy_pass http://instance;\n"
      "    proxy_http_version 1.1;\n    proxy_set_header Connection \"\";\n    proxy_set_header Host $host;\n  }\n}\n"});
  if (first.Port() == 0 || second.Port() == 0 || alone.Port() == 0 || through.Port() == 0) {
    std::fprintf(stderr, "the instances or nginx did not start\n%s\n", alone.ErrorLog().c_str());
    return 1;
  }
  const auto at = [](int port, const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; };

  const std::string version = "/fcg-bin/cgi_get_portrait.fcg?uins=509183726";
  const std::vector<std::string> versionHeaders = {"-H", "Host: " + hosts.version};
  const std::vector<std::string> rangeHeaders = {"-H", "Host: " + hosts.package, "-H", "Range: bytes=1048576-2097151"};
  const std::vector<std::string> makes = {"-H", "Host: " + hosts.service, "-s", SIGNMAKER_MAKE_SCRIPT};

  std::printf("services on loopback: wrk, 2 threads, %d connections, %d s per measure; requests per second\n\n",
              options.connections, options.seconds);
  std::printf("| %-28s | %10s | %-18s | %-18s |\n", "measure", "instance", "through nginx", "nginx alone");
  std::printf("|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(12, '-').c_str(),
              std::string(20, '-').c_str(), std::string(20, '-').c_str());
  Row("version text", Wrk(options, at(first.Port(), version), versionHeaders),
      Wrk(options, at(through.Port(), version), versionHeaders), Wrk(options, at(alone.Port(), version), versionHeaders));
  Row("1 MiB range of the package", Wrk(options, at(first.Port(), hosts.packagePath), rangeHeaders),
      Wrk(options, at(through.Port(), hosts.packagePath), rangeHeaders),
      Wrk(options, at(alone.Port(), hosts.packagePath), rangeHeaders));
  // Two requests a make.
  const double one = Wrk(options, at(first.Port(), "/"), makes) / 2;
  const double two = Wrk(options, at(alone.Port(), "/"), makes) / 2;
  std::printf("\nmakes (a post and its picture) per second: one instance %.1f, two behind nginx %.1f (%.2fx)\n", one,
              two, one > 0 ? two / one : 0.0);
  return 0;
}
