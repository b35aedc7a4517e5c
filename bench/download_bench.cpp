// Download benchmark on loopback nginx: this program's range downloader beside curl
// (one connection, and the downloader's ranges paced as it paces them) and aria2c (ten
// connections, 1 MiB pieces), on the same file in the same run, with and without a
// per-connection rate limit. Prints wall and CPU time per tool as a table, the best of a
// few runs each. Every tool runs as a whole process: the downloader as download_once,
// beside this program, and, when SIGNMAKER_WIN32_DOWNLOADER names the Windows build's
// download_once.exe, that one under Wine (its prefix from WINEPREFIX), Wine's start in
// its figures. Arguments: [size in bytes] [rate limit in bytes per second] [runs].
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "download/download_task.h"
#include "tests/support/nginx_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using signmaker::testing::NginxServer;

struct Measure {
  double wall = 0;
  double cpu = 0;
  double system = 0;  // the part of `cpu` spent in the kernel
  bool identical = false;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double CpuOf(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double SystemOf(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_stime);
}

bool SameFile(const fs::path& a, const fs::path& b) {
  if (!fs::exists(a) || !fs::exists(b) || fs::file_size(a) != fs::file_size(b)) return false;
  const std::string command = "cmp -s '" + a.string() + "' '" + b.string() + "'";
  return std::system(command.c_str()) == 0;
}

// Runs a program to its end; its wall time and the CPU time of it and its children.
// `identical` tells only whether it ended with status 0.
Measure Spawn(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const double cpuBefore = CpuOf(RUSAGE_CHILDREN);
  const double systemBefore = SystemOf(RUSAGE_CHILDREN);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  Measure measure;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return measure;
  int status = 0;
  waitpid(pid, &status, 0);
  measure.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  measure.cpu = CpuOf(RUSAGE_CHILDREN) - cpuBefore;
  measure.system = SystemOf(RUSAGE_CHILDREN) - systemBefore;
  measure.identical = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return measure;
}

// Runs a program that downloads `source` to `output`.
Measure RunProgram(std::vector<std::string> words, const fs::path& output, const fs::path& source) {
  fs::remove(output);
  Measure measure = Spawn(std::move(words));
  measure.identical = measure.identical && SameFile(output, source);
  return measure;
}

// curl fetching the ranges the downloader asks for, each on a connection of its own
// and one starting every two poll intervals, as the downloader paces them (a launch
// costs at least two polls), into one file per
// range, joined afterwards into `output`. Between ranges the process sits idle and the
// caches grow cold, so every byte costs more than in one stream: this row tells that
// cost of the pacing apart from the cost of the downloader itself.
Measure RunPacedCurl(const std::string& url, std::int64_t size, const fs::path& parts, const fs::path& output,
                     const fs::path& source) {
  fs::remove_all(parts);
  fs::create_directories(parts);
  std::vector<std::string> words = {"curl", "--rate", std::to_string(1000 / (2 * signmaker::PollInterval.count())) + "/s"};
  std::vector<fs::path> files;
  for (std::int64_t start = 0; start < size; start += signmaker::RangeSize) {
    const std::int64_t last = std::min<std::int64_t>(size, start + signmaker::RangeSize) - 1;
    if (start > 0) words.emplace_back("--next");
    files.push_back(parts / ("range" + std::to_string(files.size())));
    words.insert(words.end(), {"-s", "-H", "Connection: close", "-r", std::to_string(start) + "-" + std::to_string(last),
                               "-o", files.back().string(), url});
  }
  Measure measure = Spawn(std::move(words));
  {
    std::ofstream joined(output, std::ios::binary | std::ios::trunc);
    for (const fs::path& file : files) joined << std::ifstream(file, std::ios::binary).rdbuf();
  }
  measure.identical = measure.identical && SameFile(output, source);
  return measure;
}

// The best of `runs` runs of `measure`: the least wall and CPU time (the CPU time of a
// run on a shared machine only ever grows with what else runs); identical when
// every run's file was.
template <typename Run>
Measure Best(int runs, Run measure) {
  Measure best = measure();
  for (int i = 1; i < runs; ++i) {
    const Measure next = measure();
    best.wall = std::min(best.wall, next.wall);
    if (next.cpu < best.cpu) {
      best.cpu = next.cpu;
      best.system = next.system;
    }
    best.identical = best.identical && next.identical;
  }
  return best;
}

void PrintRow(const char* server, const char* tool, const Measure& m, double mebibytes) {
  std::printf("| %-22s | %-32s | %8.2f | %8.2f | %8.2f | %8.1f | %-9s |\n", server, tool, m.wall, m.cpu, m.system,
              m.wall > 0 ? mebibytes / m.wall : 0.0, m.identical ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t size = argc > 1 ? std::atoll(argv[1]) : 64LL * 1024 * 1024;
  const std::int64_t rate = argc > 2 ? std::atoll(argv[2]) : 4LL * 1024 * 1024;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const fs::path downloader = fs::read_symlink("/proc/self/exe").parent_path() / "download_once";
  char pattern[] = "/tmp/download-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder = pattern;
  const fs::path served = folder / "served";
  const fs::path out = folder / "out";
  fs::create_directories(served);
  fs::create_directories(out);
  const fs::path source = served / "pkg.zip";
  {
    std::FILE* file = std::fopen(source.c_str(), "wb");
    std::vector<unsigned char> block(1 << 20);
    for (std::int64_t written = 0; written < size; written += static_cast<std::int64_t>(block.size())) {
      for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>((written + i) * 131 + written / 4093);
      std::fwrite(block.data(), 1, static_cast<std::size_t>(std::min<std::int64_t>(block.size(), size - written)), file);
    }
    std::fclose(file);
  }
  const double mebibytes = static_cast<double>(size) / (1024.0 * 1024.0);
  std::printf("File: %.1f MiB on loopback nginx; rate limit per connection where set: %.1f MiB/s; best of %d runs\n\n",
              mebibytes, static_cast<double>(rate) / (1024.0 * 1024.0), runs);
  std::printf("| %-22s | %-32s | %8s | %8s | %8s | %8s | %-9s |\n", "server", "tool", "wall s", "CPU s",
              "of it sys", "MiB/s", "identical");
  const std::string cell(10, '-');
  std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(34, '-').c_str(), cell.c_str(),
              cell.c_str(), cell.c_str(), cell.c_str(), std::string(11, '-').c_str());

  const struct {
    const char* name;
    std::int64_t limit;
  } servers[] = {{"no limit", 0}, {"limit_rate per conn.", rate}};
  for (const auto& s : servers) {
    NginxServer server(served.string(), s.limit);
    if (server.Port() == 0) return 1;
    const std::string url = server.Url("/pkg.zip");
    PrintRow(s.name, "signmaker downloader, 10 threads",
             Best(runs, [&] { return RunProgram({downloader.string(), url, (out / "pkg.zip").string()}, out / "pkg.zip", source); }),
             mebibytes);
    if (const char* windows = std::getenv("SIGNMAKER_WIN32_DOWNLOADER"); windows != nullptr && *windows != '\0') {
      // Wine's Z: drive is the Linux root.
      const fs::path output = out / "win32.zip";
      PrintRow(s.name, "signmaker.exe downloader, Wine", Best(runs, [&] {
                 return RunProgram({"wine", windows, url, "Z:" + output.string()}, output, source);
               }),
               mebibytes);
    }
    PrintRow(s.name, "curl (one connection)", Best(runs, [&] {
               return RunProgram({"curl", "-s", "-o", (out / "curl.zip").string(), url}, out / "curl.zip", source);
             }),
             mebibytes);
    PrintRow(s.name, "curl, ranges paced as ours", Best(runs, [&] {
               return RunPacedCurl(url, size, out / "ranges", out / "paced.zip", source);
             }),
             mebibytes);
    PrintRow(s.name, "aria2c -x10 -s10 -k1M", Best(runs, [&] {
               return RunProgram({"aria2c", "-q", "-x10", "-s10", "-k1M", "--allow-overwrite=true",
                                  "--auto-file-renaming=false", "-d", out.string(), "-o", "aria2.zip", url},
                                 out / "aria2.zip", source);
             }),
             mebibytes);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
