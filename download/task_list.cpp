// The task list and the registry of live tasks behind it.
#include "download/download_task.h"

namespace signmaker {
namespace detail {

void TaskRegistry::Append(TaskHandle entry, platform::Status why) {
  MutexLock guard(mutex);
  // Once the list is released, appends are dropped. Entries and failures grow together, so the
  // same index refers to the same task in both.
  if (released) return;
  entries.push_back(entry);
  failures.push_back(std::move(why));
}

void TaskRegistry::NoteFailure(TaskHandle handle, const platform::Status& why) {
  MutexLock guard(mutex);
  // The search runs from the end, so when a handle appears more than once the latest entry wins.
  // Only the first failure is kept.
  for (std::size_t at = entries.size(); at > 0; --at) {
    if (entries[at - 1] != handle) continue;
    if (failures[at - 1].IsOk()) failures[at - 1] = why;
    return;
  }
}

platform::Status TaskRegistry::FailureOf(std::int32_t number) {
  MutexLock guard(mutex);
  // Numbers outside the list give a default Status, which is Ok.
  if (number < 1 || static_cast<std::size_t>(number) > failures.size()) return {};
  return failures[static_cast<std::size_t>(number) - 1];
}

std::int32_t TaskRegistry::NumberOf(TaskHandle handle) {
  MutexLock guard(mutex);
  for (std::size_t at = entries.size(); at > 0; --at) {
    if (entries[at - 1] == handle) return static_cast<std::int32_t>(at);
  }
  return 0;
}

std::int32_t TaskRegistry::Count() {
  MutexLock guard(mutex);
  return static_cast<std::int32_t>(entries.size());
}

void TaskRegistry::SetState(std::int32_t number, TaskState state) {
  MutexLock guard(mutex);
  if (number < 1 || static_cast<std::size_t>(number) > entries.size()) return;
  // The live map holds weak references. A task that has been removed, or whose record is gone, is
  // left alone.
  const auto found = live.find(entries[number - 1]);
  if (found == live.end()) return;
  // Held with the registry's lock: the owner cannot release the task meanwhile.
  if (const std::shared_ptr<DownloadTask> task = found->second.lock()) SetStateOf(*task, state);
}

void TaskRegistry::Remove(TaskHandle handle) {
  MutexLock guard(mutex);
  live.erase(handle);
}

}  // namespace detail

DownloadTaskList::DownloadTaskList() : registry_(std::make_shared<detail::TaskRegistry>()) {}

DownloadTaskList::~DownloadTaskList() {
  // Waits for a report in progress to return; none starts afterwards.
  MutexLock reporting(registry_->reporting);
  MutexLock guard(registry_->mutex);
  registry_->released = true;
  registry_->entries.clear();
  registry_->entries.shrink_to_fit();
  registry_->failures.clear();
  registry_->failures.shrink_to_fit();
}

std::int32_t DownloadTaskList::Count() const { return registry_->Count(); }

TaskHandle DownloadTaskList::At(std::int32_t number) const {
  MutexLock guard(registry_->mutex);
  // Gives 0, never a handle, for a missing number.
  if (number < 1 || static_cast<std::size_t>(number) > registry_->entries.size()) return 0;
  return registry_->entries[number - 1];
}

std::int32_t DownloadTaskList::NumberOf(TaskHandle handle) const { return registry_->NumberOf(handle); }

}  // namespace signmaker

namespace signmaker {

void ReportToCaller(DownloadTask& task, std::int32_t event, std::int32_t total, std::int32_t done) {
  // The callback runs while the reporting lock is held, which is why the list's destructor waits
  // for it. A task whose handle is no longer listed gets number 0 and is not reported.
  MutexLock reporting(task.registry->reporting);
  const std::int32_t number = task.registry->NumberOf(task.handle);
  if (number != 0 && task.progressCallback) task.progressCallback(number, event, total, done);
}

}  // namespace signmaker
