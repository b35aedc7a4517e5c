// Sign pictures: the first one (the parts parsed), then every style with words of every
// kind, one after another and from several threads at once: time per picture, picture
// sizes and the process's peak memory. Argument: the threads of the concurrent run
// (default 2, the cores of the project's machines).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/render/sign_render.h"

namespace {

using signmaker::services::RenderSignPicture;
using signmaker::services::SignStyleCount;
using Clock = std::chrono::steady_clock;

long long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

const std::vector<std::string>& WordSets() {
  static const std::vector<std::string> words = {
      Utf8(u8"我爱你"),
      Utf8(u8"生日快乐 Happy Birthday 2026"),
      Utf8(u8"今天天气很好，我们一起去公园散步吧。明天见！不见不散，一言为定，说好了哦。"),
      "",
  };
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
  const long long before = PeakResidentKiB();

  auto start = Clock::now();
  const std::string first = RenderSignPicture(0, WordSets()[0]);
  const double first_ms = Milliseconds(Clock::now() - start);
  if (first.empty()) {
    std::fprintf(stderr, "render_bench: no picture\n");
    return 1;
  }

  std::vector<double> times;
  size_t bytes = 0, largest = 0;
  for (const std::string& words : WordSets()) {
    for (int style = 0; style < SignStyleCount; ++style) {
      start = Clock::now();
      const std::string jpeg = RenderSignPicture(style, words);
      times.push_back(Milliseconds(Clock::now() - start));
      bytes += jpeg.size();
      largest = std::max(largest, jpeg.size());
    }
  }
  std::sort(times.begin(), times.end());
  double total = 0;
  for (double t : times) total += t;
  const long long serial_peak = PeakResidentKiB();

  start = Clock::now();
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([] {
      for (const std::string& words : WordSets()) {
        for (int style = 0; style < SignStyleCount; ++style) RenderSignPicture(style, words);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double concurrent_ms = Milliseconds(Clock::now() - start);
  const size_t concurrent_pictures = static_cast<size_t>(threads) * WordSets().size() * SignStyleCount;

  // Words never seen before, many times over: the memory stays where it was.
  const long long concurrent_peak = PeakResidentKiB();
  constexpr int Unseen = 3000;
  for (int i = 0; i < Unseen; ++i) {
    RenderSignPicture(i % SignStyleCount, Utf8(u8"第") + std::to_string(i) + Utf8(u8"次 words ") + std::to_string(i * 7919));
  }

  std::printf("first picture (parts parsed): %.1f ms\n", first_ms);
  std::printf("one at a time, %zu pictures: mean %.2f ms, median %.2f ms, 95th percentile %.2f ms, slowest %.2f ms\n",
              times.size(), total / times.size(), times[times.size() / 2], times[times.size() * 95 / 100],
              times.back());
  std::printf("picture size: mean %.1f KiB, largest %.1f KiB\n", bytes / 1024.0 / times.size(), largest / 1024.0);
  std::printf("%d threads at once, %zu pictures: %.2f ms each, %.0f pictures/s\n", threads, concurrent_pictures,
              concurrent_ms / concurrent_pictures, concurrent_pictures * 1000.0 / concurrent_ms);
  std::printf("peak memory: %.1f MiB before, %.1f MiB after one at a time, %.1f MiB after %d threads, "
              "%.1f MiB after %d more pictures of new words\n",
              before / 1024.0, serial_peak / 1024.0, concurrent_peak / 1024.0, threads, PeakResidentKiB() / 1024.0,
              Unseen);
  return 0;
}
