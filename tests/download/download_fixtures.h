#pragma once
// What the downloader's tests share: a recorder of progress reports, a kernel that
// tells when a task has closed its files, a runtime with a fixed network state,
// resource bytes (and, from tests/support, a temporary folder).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "download/multi_downloader.h"
#include "platform/kernel.h"
#include "platform/runtime.h"
#include "tests/support/fake_runtime.h"
#include "tests/support/forwarding_services.h"
#include "tests/support/temp_folder.h"

namespace signmaker::testing {

// Generous: the tests also run under ThreadSanitizer on a busy machine.
inline constexpr auto WaitLimit = std::chrono::seconds(120);

struct Report {
  std::int32_t task, event, total, done;
  bool operator==(const Report&) const = default;
};

// Records every report. Its callback keeps the recorder alive, so a task that
// outlives a test never reports into freed memory.
class ProgressRecorder : public std::enable_shared_from_this<ProgressRecorder> {
 public:
  static std::shared_ptr<ProgressRecorder> Make() { return std::make_shared<ProgressRecorder>(); }

  ProgressCallback Callback();
  // Runs `hook` inside the callback after recording each report (on the reporting thread).
  void SetHook(std::function<void(const Report&)> hook);

  std::vector<Report> Reports() const;
  // Waits until a final report (finished or failed) has come; false when none came in time.
  bool WaitForFinal() const;
  // Waits until at least `count` reports have come.
  bool WaitForReports(std::size_t count) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Report> reports_;
  std::function<void(const Report&)> hook_;
};

// Checks a finished task's reports: progress reports with growing done values up to
// `total`, each for task `task`, then exactly one EventFinished (total, total).
void ExpectCompleteSequence(const std::vector<Report>& reports, std::int32_t task, std::int32_t total);

// The system's files and mappings, counted, so that a test can wait until every
// task has released what it opened; and its threads and sleeps, noted.
class TrackingKernel final : public fakes::ForwardingKernel {
 public:
  platform::Status CreateOutputFile(const platform::Path& path, std::unique_ptr<platform::OutputFile>* file) override;
  // The system's answer, unless SetFreeSpace gave one.
  platform::Status FreeSpace(const platform::Path& path, std::uint64_t* bytes) override;
  bool StartThread(std::function<void()> work) override;
  void Sleep(std::chrono::milliseconds span) override;

  // What each thread that asked the kernel for threads or sleeps asked, in its order:
  // 'T' for a thread started, 'P' for a sleep (a poll).
  std::vector<std::string> Asked() const;
  // From now on every volume has `bytes` of room.
  void SetFreeSpace(std::uint64_t bytes);
  // Runs on the thread that started a thread, after it started.
  void SetAfterStart(std::function<void()> hook);
  // Runs on a thread that is to sleep, before it sleeps.
  void SetBeforeSleep(std::function<void()> hook);
  // Waits until no file or mapping made through this kernel is open.
  bool WaitUntilAllClosed() const;
  int Open() const;
  // The furthest end of any view mapped so far.
  std::int64_t FurthestViewEnd() const;

  void Opened();
  void Closed();
  void Mapped(std::int64_t end);

 private:
  void Note(char what);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int open_ = 0;
  std::int64_t furthestViewEnd_ = 0;
  std::optional<std::uint64_t> freeSpace_;
  std::map<std::thread::id, std::string> asked_;
  std::function<void()> afterStart_;
  std::function<void()> beforeSleep_;
};

// `size` bytes whose value depends on the position, with no period that a
// misplaced block could hide in.
Bytes ResourceBytes(std::size_t size);
std::string ResourceText(std::size_t size);
Bytes ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes);

// A task list and download object on the real HTTP client, a tracking kernel and
// an online runtime.
struct Downloader {
  TrackingKernel kernel;
  fakes::FakeRuntime runtime{true};
  DownloadTaskList tasks;
  MultiDownloader object{tasks, platform::HttpClient::Default(), kernel, runtime};
};

}  // namespace signmaker::testing
