/*
 * Runs the services program as a child process through posix_spawn, with its standard input on
 * /dev/null and its output and error on descriptors the caller picks. RunServices handles commands
 * that end by themselves: it collects standard output from a pipe for up to 10 s, waits up to 10 s
 * more for the exit, and kills a child that is still running. ServicesProcess starts a serving
 * instance with "--port 0", reads the first output line as the port it chose, and then closes the
 * output pipe. The instance's error stream goes to a log file in its own temporary folder, or to a
 * pipe whose reader is already closed. Terminate sends SIGTERM and falls back to SIGKILL, and
 * clears the process id so the destructor does not kill it again.
 */
#include "tests/services/services_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <thread>

// Passed to posix_spawn so the child gets the test's environment.
extern char** environ;

namespace signmaker::services {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Starts the program with `arguments`, its standard output into `out` and its standard
// error into `err`; the process, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, int out, int err) {
  // The program path is both argv[0] and the file posix_spawn runs.
  std::vector<std::string> words = {ServicesProgram()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers point into `words`, which stays alive until posix_spawn has returned.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With standard input on /dev/null, any read of it ends at once.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // dup2 leaves the copies on 1 and 2 without close-on-exec, so they survive the exec, while the
  // O_CLOEXEC originals do not.
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  pid_t pid = -1;
  // posix_spawn reports failure through its return value, not errno; any failure gives -1.
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// Reads what comes on `fd` until it ends or `deadline` passes; with `lineOnly`, up to
// the first line break.
std::string ReadUntil(int fd, Clock::time_point deadline, bool lineOnly) {
  std::string text;
  // With lineOnly, reading stops once a line break has arrived; the text can hold more than that
  // line, since a whole piece is appended.
  while (!(lineOnly && text.find('\n') != std::string::npos)) {
    // The time left is recomputed on each pass, so the total wait never passes the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{fd, POLLIN, 0};
    // A poll timeout or error ends reading with what has come so far.
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) != 1) break;
    char piece[4096];
    const ssize_t got = ::read(fd, piece, sizeof piece);
    // 0 means every write end is closed (end of file); -1 is an error. Both end the reading.
    if (got <= 0) break;
    text.append(piece, static_cast<std::size_t>(got));
  }
  return text;
}

// Waits up to `limit` for `pid` to end: its exit code (128 + the signal that ended it).
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs, so the status is polled every 10 ms.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  // A child ended by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The path is fixed when the tests are built.
std::string ServicesProgram() { return SIGNMAKER_SERVICES_PROGRAM; }

ProgramRun RunServices(const std::vector<std::string>& arguments) {
  ProgramRun run;
  int out[2];
  // On pipe failure the result keeps exitCode -1 and empty output.
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  // Standard error is thrown away for these runs.
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = Spawn(arguments, out[1], null);
  ::close(out[1]);
  ::close(null);
  if (pid > 0) {
    // End of file comes only because the test's own write end was closed right after the spawn;
    // otherwise reading would always last the full 10 s.
    run.output = ReadUntil(out[0], Clock::now() + 10s, false);
    const auto code = WaitFor(pid, 10s);
    if (!code) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    // A signal exit (128 or more) and a timeout both map to -1.
    run.exitCode = code && *code < 128 ? *code : -1;
  }
  ::close(out[0]);
  return run;
}

ServicesProcess::ServicesProcess(std::vector<std::string> options, Log log) {
  // "--port 0" goes before the caller's options, so the program picks a free port and prints it
  // first.
  options.insert(options.begin(), {"--port", "0"});
  // err starts at -1 so that, when the orphaned pipe fails, no real descriptor is closed below.
  int out[2], err[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return;
  }
  // In Orphaned mode the read end is closed before the spawn, so every write the child makes to
  // standard error goes to a pipe with no reader.
  if (log == Log::Orphaned) {
    if (::pipe2(err, O_CLOEXEC) != 0) err[0] = err[1] = -1;
  } else {
    // Log::File appends to "log" in the object's temporary folder, created owner-only; LogText
    // reads that file back.
    err[1] = ::open((folder_.Path() / "log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  }
  // The reader of an orphaned log is gone before the program writes a line.
  if (err[0] >= 0) ::close(err[0]);
  pid_ = Spawn(options, out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  // Waits up to 30 s for the port line; nothing is read when the spawn failed.
  const std::string line = pid_ > 0 ? ReadUntil(out[0], Clock::now() + 30s, true) : "";
  ::close(out[0]);
  // from_chars reads the leading digits of the line and leaves port_ at 0 when there are none.
  std::from_chars(line.data(), line.data() + line.size(), port_);
  if (port_ <= 0) ADD_FAILURE() << ServicesProgram() << " did not start: " << LogText();
}

ServicesProcess::~ServicesProcess() {
  // Nothing to end when the spawn failed or Terminate has already reaped the child.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

std::optional<int> ServicesProcess::Terminate(std::chrono::seconds limit) {
  if (pid_ <= 0) return std::nullopt;
  ::kill(pid_, SIGTERM);
  // A child ended by a signal gives 128 plus the signal number.
  const auto code = WaitFor(pid_, limit);
  if (!code) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // Cleared so the destructor does not signal a process id that has already been reaped.
  pid_ = -1;
  return code;
}

// Reads the log file as it stands; in Orphaned mode no such file is written.
std::string ServicesProcess::LogText() const { return testing::ReadAll(folder_.Path() / "log"); }

}  // namespace signmaker::services
