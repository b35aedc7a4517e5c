// Escape decoding of a large reply: time, and the memory it takes at its peak as a
// multiple of the reply's size. Argument: the reply's size in bytes (default 64 MiB).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "web/unescape_text.h"

namespace {

// Peak resident memory of the process so far, in bytes.
long long PeakResident() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// A reply page as the sign service might send it, escapes and all, repeated.
std::string Reply(std::size_t size) {
  const std::string piece =
      "<div class=\"pic\">\\u4e2d\\u6587 %u4E3E%u724C it's {$} \\x41\\101 \\/path\\/"
      "<img src=\"../pic/made.jpg\">中文正在制作%41%42</div>\r\n";
  std::string reply;
  reply.reserve(size);
  while (reply.size() + piece.size() <= size) reply += piece;
  reply.append(size - reply.size(), 'x');
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t size = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : std::size_t{64} << 20;
  const std::string reply = Reply(size);
  const long long before = PeakResident();
  const auto start = std::chrono::steady_clock::now();
  const signmaker::Text decoded = signmaker::UnescapeText(reply);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long peak = PeakResident();
  std::printf("reply %zu bytes, decoded %zu bytes in %.2f s (%.0f MB/s)\n", reply.size(), decoded.size(), seconds,
              static_cast<double>(reply.size()) / seconds / 1e6);
  std::printf("peak memory while decoding: %.2f times the reply (beside the reply itself)\n",
              static_cast<double>(peak - before) / static_cast<double>(reply.size()));
  return decoded.empty() ? 1 : 0;
}
