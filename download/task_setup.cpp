// Setting up a download on the caller's thread: the file's name, the size probe,
// the output file at its full length and mapped, the task's pool and record, and
// the start of its coordinator.
#include <limits>
#include <new>

#include "download/download_task.h"
#include "download/file_names.h"
#include "download/range_reply.h"
#include "platform/http_rules.h"

namespace signmaker {
namespace {

constexpr TaskHandle SetUpFailed = -1;
constexpr TaskHandle NoLength = 0;

// A set-up that got as far as a task record, or the result of one that did not and
// why (logged already).
struct Prepared {
  std::shared_ptr<DownloadTask> task;
  TaskHandle failure = SetUpFailed;
  platform::Status why;
};

// The package's length as the size probe's reply gives it; 0 when it gives none.
// Fails when no reply came, the reply is no success (an error page's length is not the
// package's) or its length cannot be read.
platform::Status ProbeSize(const Text& url, platform::HttpClient& http, std::int64_t* size) {
  *size = 0;
  std::unique_ptr<platform::HttpStream> reply;
  if (platform::Status opened = http.Open(url, Text(DownloadHeaders), Text(), true, &reply); !opened.IsOk()) {
    return opened;
  }
  if (!IsSuccessStatus(reply->ReplyStatus())) {
    return platform::Status::HttpStatus("status " + std::to_string(reply->ReplyStatus()));
  }
  const std::optional<Text> length = reply->ContentLength();
  if (!length) return {};
  const std::optional<std::int64_t> value = platform::http::ContentLengthValue(*length);
  if (!value) return platform::Status::BadReply("Content-Length \"" + length->substr(0, 40) + "\" is no length");
  *size = *value;
  return {};
}

Prepared PrepareTask(const Text& url, const platform::Path& targetPath, std::int32_t threadCount,
                     ProgressCallback callback, const TaskEnvironment& environment) {
  platform::Runtime& log = environment.runtime;
  const Text attempt = "download " + url;
  // Each failure is logged, and kept for the task list.
  const auto failed = [&log](std::string_view attempted, platform::Status why, TaskHandle result = SetUpFailed) {
    log.LogFailure(attempted, why);
    return Prepared{nullptr, result, std::move(why)};
  };
  if (url.empty() || targetPath.Empty() || threadCount < 1) {
    return failed(attempt, platform::Status::InvalidArgument("no URL, target or thread"));
  }
  const platform::Path path = CompleteTargetPath(targetPath, url, environment.http, environment.runtime);

  std::int64_t probed = 0;
  if (platform::Status probe = ProbeSize(url, environment.http, &probed); !probe.IsOk()) {
    return failed(attempt + ": size probe", probe);
  }
  // Lengths past the limit are refused before any file is made. Without a length there
  // is nothing to fetch in ranges, and an empty file is no package: no file is made
  // either.
  static_assert(DownloadSizeLimit <= std::numeric_limits<std::int32_t>::max(), "sizes and offsets are 32-bit");
  if (probed > DownloadSizeLimit) {
    return failed(attempt,
                  platform::Status::TooLarge("a length of " + std::to_string(probed) + " bytes is past the limit of " +
                                             std::to_string(DownloadSizeLimit)));
  }
  if (probed == 0) return failed(attempt, platform::Status::BadReply("the server gives no length"), NoLength);
  const auto total = static_cast<std::int32_t>(probed);

  const platform::Path partialPath = PartialPathOf(path);
  // A disk without room for the whole file is told before anything is made. Where the
  // system cannot tell the room (a missing folder, which the creation below reports), the
  // allocation below still fails without it.
  std::uint64_t room = 0;
  if (environment.kernel.FreeSpace(partialPath, &room).IsOk() && room < static_cast<std::uint64_t>(total)) {
    return failed(attempt, platform::Status::NoSpace("the disk has room for " + std::to_string(room) +
                                                     " bytes, the file needs " + std::to_string(total)));
  }
  std::unique_ptr<platform::OutputFile> file;
  if (platform::Status created = environment.kernel.CreateOutputFile(partialPath, &file); !created.IsOk()) {
    return failed("create " + partialPath.ToGbk(), created);
  }
  std::unique_ptr<platform::FileMapping> mapping;
  if (platform::Status mapped = file->Map(total, &mapping); !mapped.IsOk()) {
    Prepared unmapped =
        failed("allocate and map " + std::to_string(total) + " bytes of " + partialPath.ToGbk(), mapped);
    DiscardPartialFile(*file, partialPath, log);
    return unmapped;
  }

  const std::int32_t rangeCount = RangeCountOf(total, RangeSize);
  const std::int32_t threadLimit = std::min(threadCount, rangeCount);

  std::shared_ptr<DownloadTask> task;
  try {
    task = std::make_shared<DownloadTask>();
    task->urlCopy.assign(url);
    task->targetPath = path;
  } catch (const std::bad_alloc&) {
    Prepared unmade = failed(attempt, platform::Status::SystemError("out of memory for the task"));
    mapping.reset();
    DiscardPartialFile(*file, partialPath, log);
    return unmade;
  }
  task->progressCallback = std::move(callback);
  task->fileHandle = std::move(file);
  task->mappingHandle = std::move(mapping);
  task->threadLimit = threadLimit;
  task->rangeSize = RangeSize;
  task->rangeCount = rangeCount;
  task->totalSize = total;
  task->registry = environment.registry;
  task->http = &environment.http;
  task->kernel = &environment.kernel;
  task->runtime = &environment.runtime;
  return {std::move(task), SetUpFailed, {}};
}

}  // namespace

std::int32_t RangeCountOf(std::int32_t total, std::int32_t rangeSize) {
  return total / rangeSize + (total % rangeSize != 0 ? 1 : 0);
}

TaskHandle CreateDownloadTask(const Text& url, const platform::Path& targetPath, std::int32_t threadCount,
                              ProgressCallback callback, const TaskEnvironment& environment) {
  Prepared prepared = PrepareTask(url, targetPath, threadCount, std::move(callback), environment);
  if (prepared.task == nullptr) {
    environment.registry->Append(prepared.failure, prepared.why);
    return prepared.failure;
  }
  // Set-up hands the task to its coordinator, which owns it from its start on.
  const std::shared_ptr<DownloadTask> task = std::move(prepared.task);
  const TaskHandle handle = environment.registry->AppendStarted(task, [&task]() -> platform::Status {
    if (task->kernel->StartThread([owned = task]() mutable { CoordinatorThread(std::move(owned)); })) return {};
    const platform::Status why = platform::Status::SystemError("no thread for the coordinator");
    LogTaskFailure(*task, "start the coordinator thread", why);
    return why;
  });
  if (handle == SetUpFailed) {
    task->mappingHandle.reset();
    DiscardPartialFile(*task->fileHandle, PartialPathOf(task->targetPath), *task->runtime);
  }
  return handle;
}

}  // namespace signmaker
