// signmaker-services: the program's three remote services (the sign photos, the version
// channel, the update package) on one HTTP server, each under the host that this build's
// program reaches it by.

#include <QGuiApplication>

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "deployment_hosts.h"
#include "services/catalogue_styles.h"
#include "services/options.h"
#include "services/stand_in_server.h"
#include "services/update_package.h"

namespace {

void PrintHosts(const signmaker::services::StandInHosts& hosts) {
  std::printf("service http://%s/\nversion http://%s/\npackage %s\n", hosts.service.c_str(), hosts.version.c_str(),
              SIGNMAKER_PACKAGE_URL);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace signmaker::services;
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
  if (options->printHosts) {
    PrintHosts(config.hosts);
    return 0;
  }

  // SIGTERM and SIGINT stop the server; they are taken by one thread alone (below), so
  // they are blocked before any other thread starts, and the threads inherit that.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Pictures are drawn off screen; no display is needed. Standard error carries the
  // access log alone, so Qt's notices about its set-up are dropped; its critical
  // messages stay.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
      std::fprintf(stderr, "signmaker-services: %s\n", message.toLocal8Bit().constData());
    }
  });
  QGuiApplication application(argc, argv);

  config.styles = CatalogueStyles();
  config.version = options->version;
  if (!options->packageFile.empty()) {
    auto package = PackageFromFile(options->packageFile, MaxPackageSize, problem);
    if (!package) {
      std::fprintf(stderr, "signmaker-services: %s\n", problem.c_str());
      return 1;
    }
    config.package = std::move(*package);
  } else {
    config.package = UpdatePackage(options->version, options->packageSize);
  }
  config.limits.maxConnections = options->maxConnections;
  config.limits.headTime = std::chrono::seconds(options->headerSeconds);
  config.log = [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
  };
  StandInServer server(std::move(config));
  const int port = server.Bind(options->address, options->port, problem);
  if (port < 0) {
    std::fprintf(stderr, "signmaker-services: %s\n", problem.c_str());
    return 1;
  }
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
