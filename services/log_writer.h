#pragma once
// The services' log on a descriptor that may be slow, full or gone (standard error,
// read by the journal or a pipe): writing a line never blocks and never ends the
// process. A line that finds the descriptor unable to take it (full, a disk out of
// room, a reader gone) is dropped and counted; once lines go out again, a line cut
// by a failed write is ended first, and a line tells how many were lost.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace signmaker::services {

class LogWriter {
 public:
  // Writes to `fd`, which stays the caller's.
  explicit LogWriter(int fd) : fd_(fd) {}

  // Writes `line` and a line break, whole or not at all as far as the descriptor lets
  // it: a line longer than MaxLine is cut there. Any thread.
  void Write(std::string_view line);
  // Lines dropped so far.
  std::uint64_t Lost() const;

  static constexpr std::size_t MaxLine = 2048;

 private:
  const int fd_;
  mutable std::mutex mutex_;
  std::uint64_t lost_ = 0;         // in all
  std::uint64_t lostUntold_ = 0;   // since the last line that told of losses
  bool cut_ = false;               // the last write ended inside a line
};

}  // namespace signmaker::services
