#pragma once
// A downloader stand-in for the update window: records each start with its progress
// callback, through which a test then reports, and each operation on all downloads, and
// gives the failures the test sets.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "update/package_downloader.h"

namespace signmaker::fakes {

class RecordingDownloader : public PackageDownloader {
 public:
  struct Start {
    Text url;
    Text targetPath;  // as GBK text
    std::int32_t threadCount = 0, flag = 0;
    ProgressCallback callback;
  };
  std::vector<Start> starts;
  std::vector<std::string> operations;
  // What Download gives: a handle, or -1 or 0 for a failed start.
  TaskHandle result = 1;
  // What Failure gives for each task number; Ok for the others.
  std::map<std::int32_t, platform::Status> failures;

  // Starts nothing; gives `result`.
  TaskHandle Download(const Text& url, const platform::Path& targetPath, std::int32_t threadCount,
                      ProgressCallback callback, std::int32_t flag) override {
    starts.push_back({url, targetPath.ToGbk(), threadCount, flag, std::move(callback)});
    return result;
  }
  void PauseAll() override { operations.push_back("PauseAll"); }
  void ResumeAll() override { operations.push_back("ResumeAll"); }
  void StopAll() override { operations.push_back("StopAll"); }
  platform::Status Failure(std::int32_t task) override {
    const auto found = failures.find(task);
    return found == failures.end() ? platform::Status() : found->second;
  }
};

}  // namespace signmaker::fakes
