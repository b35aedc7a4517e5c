// A range worker: one request for one range, each block written through a view of
// its own into the output file, a report after each block.
#include <cstring>
#include <new>
#include <string>

#include "download/download_task.h"
#include "download/range_reply.h"

namespace signmaker {
namespace {

// A read buffer from the task's pool, zero-filled, given back when destroyed.
class PoolBuffer {
 public:
  PoolBuffer(std::pmr::memory_resource* pool, std::size_t size)
      : pool_(pool), size_(size), data_(static_cast<std::uint8_t*>(pool->allocate(size))) {
    std::memset(data_, 0, size_);
  }
  ~PoolBuffer() { pool_->deallocate(data_, size_); }
  PoolBuffer(const PoolBuffer&) = delete;
  PoolBuffer& operator=(const PoolBuffer&) = delete;

  std::uint8_t* Data() { return data_; }

 private:
  std::pmr::memory_resource* pool_;
  std::size_t size_;
  std::uint8_t* data_;
};

// The range `range` failed for `why`: logged and kept, and the task marked Failed.
void SetFailed(DownloadTask& task, std::int32_t range, std::int64_t first, std::int64_t last,
               const platform::Status& why) {
  FailTask(task, "range " + std::to_string(range) + " (bytes " + std::to_string(first) + "-" +
                           std::to_string(last) + ")",
                 why);
  SetStateOf(task, TaskState::Failed);
}

// Adds a written block to the task's count and reports it; gives the state read with
// the count, before the report. The report is made outside the task's lock, so that a
// receiver that takes its time holds up no state operation; a state written while it
// runs holds from the next block on.
TaskState CountBlock(DownloadTask& task, std::size_t count) EXCLUDES(task.lock) {
  MutexLock report(task.reportLock);
  std::int32_t done = 0;
  TaskState state = TaskState::Running;
  {
    MutexLock guard(task.lock);
    task.bytesDone += static_cast<std::int32_t>(count);
    done = task.bytesDone;
    state = task.state;
  }
  ReportToCaller(task, EventProgress, task.totalSize, done);
  return state;
}

TaskState WaitWhilePaused(DownloadTask& task, TaskState state) {
  while (state == TaskState::Paused) {
    SleepPollInterval(task);
    state = StateOf(task);
  }
  return state;
}

// Fetches range `range` (1-based). Every failure marks the task Failed.
void FetchRange(DownloadTask& task, std::int32_t range) {
  const bool last = range == task.rangeCount;
  const std::int64_t start = static_cast<std::int64_t>(range - 1) * task.rangeSize;
  // The last range is asked for up to the total itself; the server stops at its last byte.
  const std::int64_t requestEnd = last ? task.totalSize : static_cast<std::int64_t>(range) * task.rangeSize - 1;
  // The range's bytes lie before this offset, and none is written past it.
  const std::int64_t end = last ? task.totalSize : static_cast<std::int64_t>(range) * task.rangeSize;

  const Text headers = Text(DownloadHeaders) + "\r\nRange:bytes=" + std::to_string(start) + "-" +
                       std::to_string(requestEnd);
  const auto fail = [&](const platform::Status& why) { SetFailed(task, range, start, end - 1, why); };
  std::unique_ptr<platform::HttpStream> reply;
  if (platform::Status opened = task.http->Open(Text(task.urlCopy), headers, Text(), true, &reply);
      !opened.IsOk()) {
    return fail(opened);
  }
  if (platform::Status fits = CheckRangeReply(reply->ReplyStatus(), reply->ContentRange(), start, requestEnd,
                                              task.totalSize, task.rangeCount == 1);
      !fits.IsOk()) {
    return fail(fits);
  }

  std::unique_ptr<PoolBuffer> buffer;
  try {
    buffer = std::make_unique<PoolBuffer>(&task.taskHeap, ReadBlockSize);
  } catch (const std::bad_alloc&) {
    return fail(platform::Status::SystemError("out of memory for the read buffer"));
  }

  std::int64_t position = start;
  for (;;) {
    std::size_t count = 0;
    if (platform::Status read = reply->Read(buffer->Data(), ReadBlockSize, &count); !read.IsOk()) return fail(read);
    // A reply that ends before its range does leaves part of the file unwritten: the
    // download has failed.
    if (count == 0 && position < end) {
      return fail(platform::Status::CutShort("the reply ended after " + std::to_string(position - start) + " of " +
                                             std::to_string(end - start) + " bytes"));
    }
    if (count == 0) return;
    // A reply longer than its range (a server that ignores the range) would write
    // over the ranges of other workers: only what belongs to this range is written,
    // and the download has failed.
    const bool overrun = position + static_cast<std::int64_t>(count) > end;
    if (overrun) count = static_cast<std::size_t>(end - position);
    const platform::Status tooLong = platform::Status::BadReply("the reply runs past the range's end");
    if (count == 0) return fail(tooLong);

    const std::int64_t viewStart = position / ViewAlignment * ViewAlignment;
    const std::size_t offset = static_cast<std::size_t>(position - viewStart);
    std::unique_ptr<platform::MappedView> view;
    if (platform::Status mapped = task.mappingHandle->MapView(viewStart, offset + count, &view); !mapped.IsOk()) {
      return fail(mapped);
    }
    std::memcpy(view->Data() + offset, buffer->Data(), count);
    view.reset();
    position += static_cast<std::int64_t>(count);

    const TaskState counted = CountBlock(task, count);
    if (overrun) return fail(tooLong);
    const TaskState state = WaitWhilePaused(task, counted);
    if (state == TaskState::Failed || state == TaskState::Stopped) return;
  }
}

}  // namespace

void RangeWorker(DownloadTask& task) {
  const std::int32_t range = task.nextRange;
  {
    MutexLock guard(task.lock);
    ++task.runningWorkers;
    task.workerStarted = 1;
  }
  FetchRange(task, range);
  // The last touch of the task: once the count is down the coordinator may release it.
  MutexLock guard(task.lock);
  --task.runningWorkers;
}

}  // namespace signmaker
