// A task's coordinator: launches one worker per range, at most threadLimit at a
// time, waits for all of them, gives the file its name when it is whole, reports the
// outcome and releases the task.
#include "download/download_task.h"

namespace signmaker {
namespace {

// Whether the worker last launched has taken its range number.
bool WorkerStarted(DownloadTask& task) EXCLUDES(task.lock) {
  MutexLock guard(task.lock);
  return task.workerStarted != 0;
}

std::int32_t BytesDone(DownloadTask& task) EXCLUDES(task.lock) {
  MutexLock guard(task.lock);
  return task.bytesDone;
}

void LaunchWorkers(DownloadTask& task) {
  const std::int32_t threadLimit = task.threadLimit;
  const std::int32_t rangeCount = task.rangeCount;
  std::int32_t launched = 0;
  while (launched < rangeCount) {
    if (RunningWorkers(task) >= threadLimit) {
      SleepPollInterval(task);
      continue;
    }
    const TaskState state = StateOf(task);
    if (state == TaskState::Failed || state == TaskState::Stopped) return;
    if (state == TaskState::Paused) {
      SleepPollInterval(task);
      continue;
    }
    ++launched;
    {
      MutexLock guard(task.lock);
      task.workerStarted = 0;
    }
    task.nextRange = launched;
    if (!task.kernel->StartThread([&task] { RangeWorker(task); })) {
      FailTask(task, "start a range worker", platform::Status::SystemError("no thread"));
      SetStateOf(task, TaskState::Failed);
      return;
    }
    // The worker has taken its range number once it has set workerStarted.
    bool started = false;
    do {
      started = WorkerStarted(task);
      SleepPollInterval(task);
    } while (!started);
    // One more poll before the next launch: workers start at least two polls apart.
    SleepPollInterval(task);
  }
}

// After the last worker: a file whose every byte has been written gets the target's
// name, whatever the state the task ends in (a task paused or stopped after its last
// block has its package all the same); any other keeps no file at all, so that no
// package is ever left under its name with ranges missing. Gives the state to report.
TaskState SettleFile(DownloadTask& task, TaskState state, std::int32_t done) {
  task.mappingHandle.reset();
  const platform::Path partialPath = PartialPathOf(task.targetPath);
  if (done == task.totalSize) {
    if (platform::Status published = task.fileHandle->Publish(task.targetPath); !published.IsOk()) {
      // A task that would have finished fails; one stopped or paused keeps its state,
      // and reports nothing.
      const Text attempted = "give " + partialPath.ToGbk() + " its name";
      if (state == TaskState::Running) {
        FailTask(task, attempted, published);
      } else {
        LogTaskFailure(task, attempted, published);
      }
      DiscardPartialFile(*task.fileHandle, partialPath, *task.runtime);
      return state == TaskState::Running ? TaskState::Failed : state;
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
    LogTaskFailure(
        task, "finish",
        platform::Status::CutShort("ended with " + std::to_string(done) + " of " + std::to_string(task.totalSize) +
                                   " bytes after a stop; the file is not kept"));
  }
  DiscardPartialFile(*task.fileHandle, partialPath, *task.runtime);
  return state;
}

}  // namespace

void SleepPollInterval(DownloadTask& task) { task.kernel->Sleep(PollInterval); }

void CoordinatorThread(std::shared_ptr<DownloadTask> task) {
  LaunchWorkers(*task);

  std::int32_t running = 0;
  do {
    running = RunningWorkers(*task);
    SleepPollInterval(*task);
  } while (running != 0);

  const std::int32_t done = BytesDone(*task);
  const TaskState state = SettleFile(*task, StateOf(*task), done);
  if (state == TaskState::Failed) {
    ReportToCaller(*task, EventFailed, 0, 0);
  } else if (state == TaskState::Running) {
    ReportToCaller(*task, EventFinished, task->totalSize, done);
  }
  // Nobody else reaches the task from here on: releasing it is the owner's alone.
  task->registry->Remove(task->handle);
  task.reset();
}

std::int32_t RunningWorkers(DownloadTask& task) {
  MutexLock guard(task.lock);
  return task.runningWorkers;
}

TaskState StateOf(DownloadTask& task) {
  MutexLock guard(task.lock);
  return task.state;
}

void SetStateOf(DownloadTask& task, TaskState state) {
  MutexLock guard(task.lock);
  task.state = state;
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
