// The download object's operations.
#include "download/multi_downloader.h"

#include "download/download_task.h"

namespace signmaker {

MultiDownloader::MultiDownloader(DownloadTaskList& tasks, platform::HttpClient& http, platform::Kernel& kernel,
                                 platform::Runtime& runtime)
    : registry_(tasks.registry_), http_(http), kernel_(kernel), runtime_(runtime) {}

MultiDownloader::~MultiDownloader() = default;

TaskHandle MultiDownloader::Download(const Text& url, const platform::Path& targetPath, std::int32_t threadCount,
                                     ProgressCallback callback, std::int32_t /*flag*/) {
  // The three interfaces and the registry travel with the task, so its threads can reach them. A
  // failed start is appended to the list as well.
  return CreateDownloadTask(url, targetPath, threadCount, std::move(callback),
                            TaskEnvironment{http_, kernel_, runtime_, registry_});
}

void MultiDownloader::Pause(std::int32_t task) { registry_->SetState(task, TaskState::Paused); }

void MultiDownloader::PauseAll() {
  const std::int32_t count = registry_->Count();
  // The count is read once, so tasks appended while the loop runs are not touched. Numbers are
  // 1-based.
  for (std::int32_t task = 1; task <= count; ++task) Pause(task);
}

void MultiDownloader::Stop(std::int32_t task) { registry_->SetState(task, TaskState::Stopped); }

void MultiDownloader::StopAll() {
  const std::int32_t count = registry_->Count();
  for (std::int32_t task = 1; task <= count; ++task) Stop(task);
}

void MultiDownloader::Resume(std::int32_t task) { registry_->SetState(task, TaskState::Running); }

void MultiDownloader::ResumeAll() {
  const std::int32_t count = registry_->Count();
  for (std::int32_t task = 1; task <= count; ++task) Resume(task);
}

void MultiDownloader::StopAndResume(std::int32_t task) {
  // The two states are written in separate locked steps, so a worker that reads the state between
  // them sees Stopped.
  Stop(task);
  Resume(task);
}

// Gives Ok for numbers outside the list.
platform::Status MultiDownloader::Failure(std::int32_t task) const { return registry_->FailureOf(task); }

void MultiDownloader::StopAndResumeAll() {
  const std::int32_t count = registry_->Count();
  for (std::int32_t task = 1; task <= count; ++task) StopAndResume(task);
}

}  // namespace signmaker
