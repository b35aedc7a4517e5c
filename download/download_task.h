#pragma once
// The inside of the download object: the per-task record, the registry behind the
// task list, and the routines of set-up and of the two kinds of download thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "deployment.h"
#include "download/annotated_mutex.h"
#include "download/multi_downloader.h"

namespace signmaker {

inline constexpr std::int32_t RangeSize = 1048576;
inline constexpr std::int32_t ReadBlockSize = 20480;
inline constexpr std::int64_t ViewAlignment = 65536;
inline constexpr std::chrono::milliseconds PollInterval{100};
static_assert(ViewAlignment % platform::ViewGranularity == 0);
static_assert(RangeSize % ViewAlignment == 0, "ranges start on view boundaries");

// The header block of the size probe and of every range request (156 bytes).
inline constexpr std::string_view DownloadHeaders =
    "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: gzip, deflate\r\n"
    "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

// The largest download that set-up takes, a setting of the build (64 MiB unless a
// deployment says otherwise). The update package of this program is some MB (the program
// itself is about one); a server that names a far larger size is not serving it, and the
// download would reserve that much of the user's disk before its first byte arrived.
inline constexpr std::int64_t DownloadSizeLimit = std::int64_t{SIGNMAKER_DOWNLOAD_LIMIT_MIB} << 20;

// A download is written under its target's name followed by this, and gets the
// target's name only once every range has arrived and been written.
inline constexpr std::string_view PartialSuffix = ".part";

// One started download. Its coordinator owns it, from the start of the coordinator's
// thread until it releases it after the last worker; the workers use it meanwhile, and
// the task list reaches it only through the registry, which holds no more than a
// handle that tells whether the task is still there. The fields that `lock` guards are
// marked (annotated_mutex.h), and Clang's analysis checks every access to them.
struct DownloadTask {
  DownloadTask() = default;
  DownloadTask(const DownloadTask&) = delete;
  DownloadTask& operator=(const DownloadTask&) = delete;

  // Declared so that a released task goes as the coordinator releases it: its locks,
  // its pool (the URL copy and what is left of the read buffers), the mapping, the file.
  std::unique_ptr<platform::OutputFile> fileHandle;  // under the partial name until published
  std::unique_ptr<platform::FileMapping> mappingHandle;
  std::pmr::synchronized_pool_resource taskHeap;
  std::pmr::string urlCopy{&taskHeap};
  ProgressCallback progressCallback;
  Mutex lock;
  std::int32_t threadLimit = 0;
  std::int32_t runningWorkers GUARDED_BY(lock) = 0;
  TaskState state GUARDED_BY(lock) = TaskState::Running;
  std::int32_t rangeSize = 0;
  std::int32_t nextRange = 0;  // written by the coordinator before each launch
  std::int32_t rangeCount = 0;
  std::int32_t bytesDone GUARDED_BY(lock) = 0;
  std::int32_t totalSize = 0;
  std::int32_t workerStarted GUARDED_BY(lock) = 0;

  // Beside the record: how the task's threads reach the rest of the program.
  TaskHandle handle = 0;
  std::shared_ptr<detail::TaskRegistry> registry;
  platform::HttpClient* http = nullptr;
  platform::Kernel* kernel = nullptr;    // the task's threads and sleeps
  platform::Runtime* runtime = nullptr;  // for the diagnostic log
  platform::Path targetPath;             // the name the file gets once whole
  // Taken before `lock` by the thread that reports, so that reports come one at a
  // time and in the order of their done values, while `lock` stays free for the
  // state operations during the call.
  Mutex reportLock;
};

namespace detail {

// The task list's storage, shared by the list, the download object and every task,
// so that download threads can outlive the list. `live` maps the handles of tasks
// that have not yet been released to a handle of their records that tells whether
// they are still there; the state operations reach a task only through it.
struct TaskRegistry {
  // Held by each report for as long as the callback runs, and by the release of the
  // list, so that no report reaches the caller once the list has been released.
  Mutex reporting;
  Mutex mutex;
  bool released GUARDED_BY(mutex) = false;
  std::vector<TaskHandle> entries GUARDED_BY(mutex);
  // Beside each entry: why its task failed to start or, later, to run; Ok while it has
  // not failed.
  std::vector<platform::Status> failures GUARDED_BY(mutex);
  std::unordered_map<TaskHandle, std::weak_ptr<DownloadTask>> live GUARDED_BY(mutex);
  TaskHandle lastHandle GUARDED_BY(mutex) = 0;

  // Appends a failed start's result and why it failed.
  void Append(TaskHandle entry, platform::Status why) EXCLUDES(mutex);
  // Gives `task` a handle, runs `start` (which gives a Status) and appends the handle,
  // in one step, so that the task's threads find their task number from their first
  // report on. When `start` fails, -1 is appended and returned instead.
  template <typename Start>
  TaskHandle AppendStarted(const std::shared_ptr<DownloadTask>& task, Start start) EXCLUDES(mutex) {
    MutexLock guard(mutex);
    const TaskHandle handle = ++lastHandle;
    task->handle = handle;
    live.emplace(handle, task);
    platform::Status started = start();
    const TaskHandle entry = started.IsOk() ? handle : -1;
    if (!started.IsOk()) live.erase(handle);
    if (!released) {
      entries.push_back(entry);
      failures.push_back(std::move(started));
    }
    return entry;
  }
  // Keeps `why` as the reason the task with `handle` failed, unless it has one.
  void NoteFailure(TaskHandle handle, const platform::Status& why) EXCLUDES(mutex);
  // Why the task at task number `number` failed; Ok when it has not, or there is none.
  platform::Status FailureOf(std::int32_t number) EXCLUDES(mutex);
  // The task number of the last entry equal to `handle`; 0 when none is or the
  // list has been released.
  std::int32_t NumberOf(TaskHandle handle) EXCLUDES(mutex);
  std::int32_t Count() EXCLUDES(mutex);
  // Writes `state` into the live task at task number `number`, if there is one.
  void SetState(std::int32_t number, TaskState state) EXCLUDES(mutex);
  // The task is being released: the state operations no longer reach it. Once this
  // has returned, nothing but its owner holds the task.
  void Remove(TaskHandle handle) EXCLUDES(mutex);
};

}  // namespace detail

// What set-up needs from outside.
struct TaskEnvironment {
  platform::HttpClient& http;
  platform::Kernel& kernel;
  platform::Runtime& runtime;
  const std::shared_ptr<detail::TaskRegistry>& registry;
};

// Number of ranges of `rangeSize` bytes for `total` bytes (the last may be shorter).
std::int32_t RangeCountOf(std::int32_t total, std::int32_t rangeSize);

// Sets up and starts a download and appends its result to the task list: the task
// handle, 0 when the server gave no length, -1 on failure. Caller's thread.
TaskHandle CreateDownloadTask(const Text& url, const platform::Path& targetPath, std::int32_t threadCount,
                              ProgressCallback callback, const TaskEnvironment& environment);

// Hands out the ranges to workers, waits for them, reports the outcome and releases
// the task, which it owns. Runs on a thread of its own.
void CoordinatorThread(std::shared_ptr<DownloadTask> task);

// Fetches range `nextRange` into the file, reporting after each block. Runs on a
// thread of its own, while the task's coordinator counts it among the running workers.
void RangeWorker(DownloadTask& task);

// Writes a failure of the task to the diagnostic log, naming its URL.
void LogTaskFailure(DownloadTask& task, std::string_view attempted, const platform::Status& why);

// A failure that ends the task: logged, and kept as the reason the task failed
// (MultiDownloader::Failure). The caller sets the task's state.
void FailTask(DownloadTask& task, std::string_view attempted, const platform::Status& why);

// The partial file of a download into `path`: its name followed by PartialSuffix.
platform::Path PartialPathOf(const platform::Path& path);

// Removes a download's partial file (its mapping already gone); a failure goes to `log`.
void DiscardPartialFile(platform::OutputFile& file, const platform::Path& partialPath, platform::Runtime& log);

// Calls the task's callback with its task number; no call when the task is not
// (or no longer) in the list.
void ReportToCaller(DownloadTask& task, std::int32_t event, std::int32_t total, std::int32_t done);

// The waiting step of the coordinator and of paused workers: one poll.
void SleepPollInterval(DownloadTask& task);

// Reads and writes of the fields that the task's lock guards, each in its own hold of
// the lock.
std::int32_t RunningWorkers(DownloadTask& task) EXCLUDES(task.lock);
TaskState StateOf(DownloadTask& task) EXCLUDES(task.lock);
void SetStateOf(DownloadTask& task, TaskState state) EXCLUDES(task.lock);

}  // namespace signmaker
