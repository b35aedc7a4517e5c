// One download with this program's downloader: ten threads, URL to PATH, waited for.
// Exits 0 when the task finished with every byte. bench/run measures the Windows build
// of it under Wine beside the other tools.
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "download/multi_downloader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_once URL PATH\n");
    return 2;
  }
  struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
    bool finished = false;
  };
  auto outcome = std::make_shared<Outcome>();
  signmaker::DownloadTaskList tasks;
  signmaker::MultiDownloader downloader(tasks, signmaker::platform::HttpClient::Default(),
                                        signmaker::platform::Kernel::Default(),
                                        signmaker::platform::Runtime::Default());
  const auto handle = downloader.Download(
      argv[1], signmaker::platform::Path::FromGbk(argv[2]), 10,
      [outcome](std::int32_t, std::int32_t event, std::int32_t total, std::int32_t done) {
        if (event == signmaker::EventProgress) return;
        std::lock_guard guard(outcome->mutex);
        outcome->ended = true;
        outcome->finished = event == signmaker::EventFinished && done == total;
        outcome->done.notify_all();
      },
      1);
  if (handle <= 0) return 1;
  std::unique_lock lock(outcome->mutex);
  outcome->done.wait(lock, [&] { return outcome->ended; });
  return outcome->finished ? 0 : 1;
}
