/*
 * Counts the files and mappings a download task opens through the kernel, records the progress
 * reports it sends, and makes position-dependent test bytes. TrackingKernel::CreateOutputFile
 * wraps each file in a TrackedFile, and that file's Map wraps each mapping in a TrackedMapping.
 * Each wrapper raises the kernel's open count when made and lowers it when destroyed, so
 * WaitUntilAllClosed returns once every wrapper is gone. The recorder's hook and the kernel's
 * hooks are copied under the lock and run after it is released, so a hook can call Reports or
 * Asked without deadlocking on the same mutex.
 */
#include "tests/download/download_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace signmaker::testing {
namespace {

class TrackedMapping final : public platform::FileMapping {
 public:
  TrackedMapping(std::unique_ptr<platform::FileMapping> inner, TrackingKernel& kernel)
      : inner_(std::move(inner)), kernel_(kernel) {
    kernel_.Opened();
  }
  ~TrackedMapping() override {
    // The real mapping is released before the count drops, so a waiter woken at zero finds it
    // already closed.
    inner_.reset();
    kernel_.Closed();
  }
  platform::Status MapView(std::int64_t offset, std::size_t length,
                           std::unique_ptr<platform::MappedView>* view) override {
    // The end is noted before the inner call, so a view that fails to map still counts; offset
    // 1048576 with length 1048576 notes 2097152.
    kernel_.Mapped(offset + static_cast<std::int64_t>(length));
    return inner_->MapView(offset, length, view);
  }

 private:
  std::unique_ptr<platform::FileMapping> inner_;
  TrackingKernel& kernel_;
};

class TrackedFile final : public platform::OutputFile {
 public:
  TrackedFile(std::unique_ptr<platform::OutputFile> inner, TrackingKernel& kernel)
      : inner_(std::move(inner)), kernel_(kernel) {
    kernel_.Opened();
  }
  ~TrackedFile() override {
    // The real file is closed before the count drops, for the same reason as in TrackedMapping.
    inner_.reset();
    kernel_.Closed();
  }
  platform::Status Map(std::int64_t size, std::unique_ptr<platform::FileMapping>* mapping) override {
    platform::Status status = inner_->Map(size, mapping);
    // Only a successful map is wrapped and counted; on failure the mapping is left as the inner
    // call gave it.
    if (status.IsOk()) *mapping = std::make_unique<TrackedMapping>(std::move(*mapping), kernel_);
    return status;
  }
  platform::Status Publish(const platform::Path& path) override { return inner_->Publish(path); }
  platform::Status Discard() override { return inner_->Discard(); }

 private:
  std::unique_ptr<platform::OutputFile> inner_;
  TrackingKernel& kernel_;
};

}  // namespace

ProgressCallback ProgressRecorder::Callback() {
  // The lambda holds a shared_ptr to the recorder, so the recorder must already be owned by one,
  // as Make does, before Callback is called.
  return [self = shared_from_this()](std::int32_t task, std::int32_t event, std::int32_t total,
                                     std::int32_t done) {
    const Report report{task, event, total, done};
    std::function<void(const Report&)> hook;
    {
      std::lock_guard guard(self->mutex_);
      self->reports_.push_back(report);
      hook = self->hook_;
    }
    // Waiters are woken after the lock is released; the hook then runs on the reporting thread.
    self->changed_.notify_all();
    if (hook) hook(report);
  };
}

void ProgressRecorder::SetHook(std::function<void(const Report&)> hook) {
  std::lock_guard guard(mutex_);
  hook_ = std::move(hook);
}

std::vector<Report> ProgressRecorder::Reports() const {
  std::lock_guard guard(mutex_);
  return reports_;
}

// Any event other than EventProgress counts as final, whatever its position in the list.
bool ProgressRecorder::WaitForFinal() const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, WaitLimit, [this] {
    for (const Report& report : reports_) {
      if (report.event != EventProgress) return true;
    }
    return false;
  });
}

bool ProgressRecorder::WaitForReports(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, WaitLimit, [&] { return reports_.size() >= count; });
}

void ExpectCompleteSequence(const std::vector<Report>& reports, std::int32_t task, std::int32_t total) {
  ASSERT_GE(reports.size(), 2u);
  std::int32_t previous = 0;
  // Every report but the last must be a progress report with done rising strictly. For total 3,
  // dones 1 and 3 followed by Finished(3, 3) pass, while dones 1 and 2 fail the check after the
  // loop.
  for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
    const Report& report = reports[i];
    ASSERT_EQ(report.event, EventProgress) << "report " << i;
    EXPECT_EQ(report.task, task);
    EXPECT_EQ(report.total, total);
    EXPECT_GT(report.done, previous) << "report " << i;
    previous = report.done;
  }
  EXPECT_EQ(previous, total);
  EXPECT_EQ(reports.back(), (Report{task, EventFinished, total, total}));
}

platform::Status TrackingKernel::CreateOutputFile(const platform::Path& path,
                                                  std::unique_ptr<platform::OutputFile>* file) {
  platform::Status status = ForwardingKernel::CreateOutputFile(path, file);
  if (status.IsOk()) *file = std::make_unique<TrackedFile>(std::move(*file), *this);
  return status;
}

platform::Status TrackingKernel::FreeSpace(const platform::Path& path, std::uint64_t* bytes) {
  {
    std::lock_guard guard(mutex_);
    // A value from SetFreeSpace overrides the system; the system is asked outside the lock.
    if (freeSpace_) {
      *bytes = *freeSpace_;
      return {};
    }
  }
  return ForwardingKernel::FreeSpace(path, bytes);
}

void TrackingKernel::SetFreeSpace(std::uint64_t bytes) {
  std::lock_guard guard(mutex_);
  freeSpace_ = bytes;
}

bool TrackingKernel::StartThread(std::function<void()> work) {
  // A thread that fails to start is neither noted nor followed by the hook; the hook may run while
  // the new thread's work is already running.
  if (!ForwardingKernel::StartThread(std::move(work))) return false;
  Note('T');
  std::function<void()> hook;
  {
    std::lock_guard guard(mutex_);
    hook = afterStart_;
  }
  if (hook) hook();
  return true;
}

void TrackingKernel::Sleep(std::chrono::milliseconds span) {
  Note('P');
  std::function<void()> hook;
  {
    std::lock_guard guard(mutex_);
    hook = beforeSleep_;
  }
  if (hook) hook();
  ForwardingKernel::Sleep(span);
}

void TrackingKernel::Note(char what) {
  std::lock_guard guard(mutex_);
  // Letters are kept per calling thread, and Asked lists the threads in map order by id, not by
  // when each thread first asked.
  asked_[std::this_thread::get_id()] += what;
}

std::vector<std::string> TrackingKernel::Asked() const {
  std::lock_guard guard(mutex_);
  std::vector<std::string> asked;
  for (const auto& [thread, what] : asked_) asked.push_back(what);
  return asked;
}

void TrackingKernel::SetAfterStart(std::function<void()> hook) {
  std::lock_guard guard(mutex_);
  afterStart_ = std::move(hook);
}

void TrackingKernel::SetBeforeSleep(std::function<void()> hook) {
  std::lock_guard guard(mutex_);
  beforeSleep_ = std::move(hook);
}

bool TrackingKernel::WaitUntilAllClosed() const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, WaitLimit, [this] { return open_ == 0; });
}

int TrackingKernel::Open() const {
  std::lock_guard guard(mutex_);
  return open_;
}

std::int64_t TrackingKernel::FurthestViewEnd() const {
  std::lock_guard guard(mutex_);
  return furthestViewEnd_;
}

void TrackingKernel::Mapped(std::int64_t end) {
  std::lock_guard guard(mutex_);
  furthestViewEnd_ = std::max(furthestViewEnd_, end);
}

void TrackingKernel::Opened() {
  std::lock_guard guard(mutex_);
  ++open_;
}

void TrackingKernel::Closed() {
  // Notified under the lock: the waiter may destroy the kernel as soon as it wakes.
  std::lock_guard guard(mutex_);
  --open_;
  changed_.notify_all();
}

Bytes ResourceBytes(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The values for i = 0, 1, 2 are 7, 138 and 13; the i / 4093 term shifts the 256-byte cycle of
    // i * 131 every 4093 bytes.
    bytes[i] = static_cast<std::uint8_t>((i * 131 + i / 4093 + 7) & 0xFF);
  }
  return bytes;
}

std::string ResourceText(std::size_t size) {
  const Bytes bytes = ResourceBytes(size);
  return std::string(bytes.begin(), bytes.end());
}

Bytes ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields no bytes rather than an error.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace signmaker::testing
