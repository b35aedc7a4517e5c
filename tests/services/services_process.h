#pragma once
// signmaker-services run as a program, as a deployment runs it: the tests that need its
// signals, its standard streams or several instances of it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace signmaker::services {

// The path of the program under test.
std::string ServicesProgram();

// What a run of the program that ends by itself printed, and how it ended.
struct ProgramRun {
  int exitCode = -1;   // -1 when it did not end within its time, or ended by a signal
  std::string output;  // standard output
};
// Runs the program with `arguments`, for at most a few seconds.
ProgramRun RunServices(const std::vector<std::string>& arguments);

// The program serving on a free loopback port, started with `options`. Its standard
// error, the log, goes to a file of its own, or (Log::Orphaned) to a pipe whose reader
// is gone from the start.
class ServicesProcess {
 public:
  enum class Log { File, Orphaned };
  // Fails the calling test (and has port 0) when the program does not start.
  explicit ServicesProcess(std::vector<std::string> options, Log log = Log::File);
  // Ends the program at once if it still runs.
  ~ServicesProcess();
  ServicesProcess(const ServicesProcess&) = delete;
  ServicesProcess& operator=(const ServicesProcess&) = delete;

  int Port() const { return port_; }
  // Sends SIGTERM and waits up to `limit` for the end: the exit code (128 + the signal
  // when a signal ended it), or nothing when it did not end (it is then killed).
  std::optional<int> Terminate(std::chrono::seconds limit);
  // What the program has logged so far (Log::File).
  std::string LogText() const;

 private:
  testing::TempFolder folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace signmaker::services
