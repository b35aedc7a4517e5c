#pragma once
// The run-time services of tests: fixed answers that the test sets, and a record of
// what the program asks. EndProcess runs the registered end routines, as the real one
// does, and then throws ProcessEnded so that the test regains control where the
// process would have ended. A test that needs more derives from it and overrides only
// those operations.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime.h"

namespace signmaker::fakes {

struct ProcessEnded {
  int code = 0;
};

class FakeRuntime : public platform::Runtime {
 public:
  explicit FakeRuntime(bool isConnected = true) : connected(isConnected) {}
  // Not copied: `log` may point at the object's own log.
  FakeRuntime(const FakeRuntime&) = delete;
  FakeRuntime& operator=(const FakeRuntime&) = delete;

  struct FileWrite {
    Text path;  // as GBK text
    Bytes bytes;
  };

  bool connected = true;
  Text desktopFolder = "/home/user/Desktop/";
  Text skinFolder = "/work/dir";
  // What WriteFile gives; the write is recorded whatever it is.
  platform::Status writeOutcome;
  // The diagnostic log's lines, as "ATTEMPTED: REASON", and the code of each.
  std::vector<std::string> failures;
  std::vector<platform::StatusCode> failureCodes;
  std::uint32_t millisecondsSinceStart = 5731906;
  std::vector<FileWrite> writes;
  std::vector<std::pair<Text, std::uint32_t>> attributes;
  // Files marked as from the internet: (path as GBK text, URL).
  std::vector<std::pair<Text, Text>> marks;
  std::vector<void (*)()> endRoutines;
  // Every call in order, as "IsConnected", "WriteFile PATH", "SetFileAttributeBits PATH N",
  // "EndProcess N"; the owner may point it at a log shared with other fakes.
  std::vector<std::string> ownLog;
  std::vector<std::string>* log = &ownLog;

  bool IsConnected() override {
    log->push_back("IsConnected");
    return connected;
  }
  // The folders are GBK texts; an empty one stands for one the system cannot give.
  platform::Status DesktopFolder(platform::Path* folder) override {
    *folder = platform::Path::FromGbk(desktopFolder);
    if (folder->Empty()) return platform::Status::SystemError("no desktop folder");
    return {};
  }
  platform::Status SkinFolder(platform::Path* folder) override {
    *folder = platform::Path::FromGbk(skinFolder);
    if (folder->Empty()) return platform::Status::SystemError("no skin folder");
    return {};
  }
  platform::Status WriteFile(const platform::Path& path, const Bytes& bytes) override {
    log->push_back("WriteFile " + path.ToGbk());
    writes.push_back({path.ToGbk(), bytes});
    return writeOutcome;
  }
  platform::Status SetFileAttributeBits(const platform::Path& path, std::uint32_t value) override {
    log->push_back("SetFileAttributeBits " + path.ToGbk() + " " + std::to_string(value));
    attributes.emplace_back(path.ToGbk(), value);
    return {};
  }
  // Download threads mark their files: several may do so at once.
  platform::Status MarkFromInternet(const platform::Path& path, std::string_view url) override {
    std::lock_guard guard(threadsMutex_);
    log->push_back("MarkFromInternet " + path.ToGbk());
    marks.emplace_back(path.ToGbk(), Text(url));
    return {};
  }
  void LogFailure(std::string_view attempted, const platform::Status& why) override {
    std::lock_guard guard(threadsMutex_);
    failures.push_back(std::string(attempted) + ": " + why.Reason());
    failureCodes.push_back(why.Code());
  }
  // The log's lines and codes so far; safe while download threads still write.
  std::vector<std::string> Failures() {
    std::lock_guard guard(threadsMutex_);
    return failures;
  }
  std::vector<platform::StatusCode> FailureCodes() {
    std::lock_guard guard(threadsMutex_);
    return failureCodes;
  }
  std::uint32_t MillisecondsSinceStart() override { return millisecondsSinceStart; }
  void AtProgramEnd(void (*routine)()) override { endRoutines.push_back(routine); }
  [[noreturn]] void EndProcess(int code) override {
    log->push_back("EndProcess " + std::to_string(code));
    RunEndRoutines();
    throw ProcessEnded{code};
  }

  // What the process does at its end: the registered routines, last registered first,
  // each once.
  void RunEndRoutines() {
    while (!endRoutines.empty()) {
      auto routine = endRoutines.back();
      endRoutines.pop_back();
      routine();
    }
  }

 private:
  // Guards what download threads record: the marks (and their log lines) and the failures.
  std::mutex threadsMutex_;
};

}  // namespace signmaker::fakes
