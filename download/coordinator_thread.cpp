// A task's coordinator: launches one worker per range, at most threadLimit at a
// time, waits for all of them, gives the file its name when it is whole, reports the
// outcome and releases the task.
#include <system_error>
#include <thread>

#include "download/download_task.h"

namespace signmaker {
namespace {

template <typename Field>
Field ReadLocked(DownloadTask& task, Field DownloadTask::*field) {
  std::lock_guard guard(task.lock);
  return task.*field;
}

void LaunchWorkers(DownloadTask& task) {
  const std::int32_t threadLimit = task.threadLimit;
  const std::int32_t rangeCount = task.rangeCount;
  std::int32_t launched = 0;
  while (launched < rangeCount) {
    if (ReadLocked(task, &DownloadTask::runningWorkers) >= threadLimit) {
      SleepPollInterval();
      continue;
    }
    const TaskState state = ReadLocked(task, &DownloadTask::state);
    if (state == TaskState::Failed || state == TaskState::Stopped) return;
    if (state == TaskState::Paused) {
      SleepPollInterval();
      continue;
    }
    ++launched;
    {
      std::lock_guard guard(task.lock);
      task.workerStarted = 0;
    }
    task.nextRange = launched;
    try {
      std::thread(RangeWorker, &task).detach();
    } catch (const std::system_error& error) {
      FailTask(task, "start a range worker", {platform::StatusCode::SystemError, error.what()});
      std::lock_guard guard(task.lock);
      task.state = TaskState::Failed;
      return;
    }
    // The worker has taken its range number once it has set workerStarted.
    std::int32_t started = 0;
    do {
      started = ReadLocked(task, &DownloadTask::workerStarted);
      SleepPollInterval();
    } while (started == 0);
  }
}

// After the last worker: a task that ends running with every byte written gets the
// target's name; any other keeps no file at all, so that no package is ever left
// under its name with ranges missing. Gives the state to report.
TaskState SettleFile(DownloadTask& task, TaskState state, std::int32_t done) {
  task.mappingHandle.reset();
  const platform::Path partialPath = PartialPathOf(task.targetPath);
  if (state == TaskState::Running && done == task.totalSize) {
    if (platform::Status published = task.fileHandle->Publish(task.targetPath); !published.IsOk()) {
      FailTask(task, "give " + partialPath.ToGbk() + " its name", published);
      DiscardPartialFile(*task.fileHandle, partialPath, *task.runtime);
      return TaskState::Failed;
    }
    // The package came from the internet, and the system is to warn before it is opened;
    // it is whole all the same when the mark cannot be set.
    if (platform::Status marked = task.runtime->MarkFromInternet(task.targetPath, Text(task.urlCopy));
        !marked.IsOk()) {
      LogTaskFailure(task, "mark " + task.targetPath.ToGbk() + " as from the internet", marked);
    }
    return state;
  }
  if (state == TaskState::Running) {
    LogTaskFailure(task, "finish",
                   {platform::StatusCode::CutShort, "ended with " + std::to_string(done) + " of " +
                                                        std::to_string(task.totalSize) +
                                                        " bytes after a stop; the file is not kept"});
  }
  DiscardPartialFile(*task.fileHandle, partialPath, *task.runtime);
  return state;
}

}  // namespace

void SleepPollInterval() { std::this_thread::sleep_for(std::chrono::milliseconds(PollIntervalMs)); }

void CoordinatorThread(DownloadTask* task) {
  LaunchWorkers(*task);

  std::int32_t running = 0;
  do {
    running = ReadLocked(*task, &DownloadTask::runningWorkers);
    SleepPollInterval();
  } while (running != 0);

  const std::int32_t done = ReadLocked(*task, &DownloadTask::bytesDone);
  const TaskState state = SettleFile(*task, ReadLocked(*task, &DownloadTask::state), done);
  if (state == TaskState::Failed) {
    ReportToCaller(*task, EventFailed, 0, 0);
  } else if (state == TaskState::Running) {
    ReportToCaller(*task, EventFinished, task->totalSize, done);
  }
  task->registry->Remove(task->handle);
  ReleaseTask(task);
}

void ReleaseTask(DownloadTask* task) {
  std::unique_ptr<platform::OutputFile> file = std::move(task->fileHandle);
  std::unique_ptr<platform::FileMapping> mapping = std::move(task->mappingHandle);
  std::unique_ptr<std::pmr::memory_resource> heap(task->taskHeap);
  std::pmr::polymorphic_allocator<>(heap.get()).delete_object(task);
  heap.reset();
  mapping.reset();
  file.reset();
}

void LogTaskFailure(DownloadTask& task, std::string_view attempted, const platform::Status& why) {
  task.runtime->LogFailure("download " + Text(task.urlCopy) + ": " + Text(attempted), why);
}

void FailTask(DownloadTask& task, std::string_view attempted, const platform::Status& why) {
  LogTaskFailure(task, attempted, why);
  task.registry->NoteFailure(task.handle, why);
}

platform::Path PartialPathOf(const platform::Path& path) {
  return platform::Path(path.Native() + platform::Path::FromGbk(PartialSuffix).Native());
}

void DiscardPartialFile(platform::OutputFile& file, const platform::Path& partialPath, platform::Runtime& log) {
  if (platform::Status removed = file.Discard(); !removed.IsOk()) {
    log.LogFailure("remove " + partialPath.ToGbk(), removed);
  }
}

}  // namespace signmaker
