#include "services/log_writer.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace signmaker::services {
namespace {

// Writes `bytes` with SIGPIPE held back from this thread, so that a reader that went
// away gives EPIPE instead of ending the process; a SIGPIPE that the write raised is
// taken back before the thread's signals are restored. The count written, or -1.
ssize_t WriteWithoutSigpipe(int fd, std::string_view bytes) {
  sigset_t pipeOnly, before;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
  ssize_t written;
  do {
    written = ::write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  const int error = errno;
  if (written < 0 && error == EPIPE && !sigismember(&before, SIGPIPE)) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return written;
}

// Whether `fd` takes a line without making the writer wait.
bool Writable(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  int result;
  do {
    result = ::poll(&ready, 1, 0);
  } while (result < 0 && errno == EINTR);
  return result == 1 && (ready.revents & POLLOUT) != 0 && (ready.revents & (POLLERR | POLLNVAL)) == 0;
}

}  // namespace

void LogWriter::Write(std::string_view line) {
  if (line.size() > MaxLine) line = line.substr(0, MaxLine);
  std::lock_guard lock(mutex_);
  std::string out;
  if (cut_) out += '\n';
  if (lostUntold_ != 0) out += "signmaker-services: " + std::to_string(lostUntold_) + " log lines lost\n";
  const std::size_t toldEnd = out.size();
  out += line;
  out += '\n';
  const ssize_t written = Writable(fd_) ? WriteWithoutSigpipe(fd_, out) : -1;
  if (written == static_cast<ssize_t>(out.size())) {
    cut_ = false;
    lostUntold_ = 0;
    return;
  }
  if (written >= static_cast<ssize_t>(toldEnd)) lostUntold_ = 0;
  ++lost_;
  ++lostUntold_;
  // Part of it went out: the log now ends inside a line, which the next one ends.
  if (written > 0) cut_ = out[static_cast<std::size_t>(written) - 1] != '\n';
}

std::uint64_t LogWriter::Lost() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

}  // namespace signmaker::services
