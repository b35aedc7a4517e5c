// How long the picture area takes over progressive JPEG pictures of many scans: an
// ordinary one, one with as many scans as allowed and one of thousands, at a middling
// size and at the largest size allowed. The pictures are one flat grey, so that every
// scan after the first few is a handful of bytes that still makes the decoder pass over
// the whole picture. Arguments: none.

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/qt/jpeg_decoder.h"
#include "tests/maker/jpeg_writer.h"

namespace {

using signmaker::Bytes;
using signmaker::platform::qt::DecodeJpeg;
using signmaker::platform::qt::MaxJpegScans;
using signmaker::testing::RepeatLastScan;

// A flat grey `width` x `height` picture of four scans: the DC and AC coefficients
// each sent in two steps of precision.
Bytes WriteFourScans(int width, int height) {
  return signmaker::testing::WriteJpeg(width, height, {128},
                                       {.colours = JCS_GRAYSCALE, .bands = 1, .levels = 2});
}

}  // namespace

int main() {
  std::printf("%-11s %7s %11s %-8s %9s\n", "picture", "scans", "file bytes", "result", "seconds");
  for (const auto& [width, height] : {std::pair{2048, 2048}, std::pair{8192, 4096}}) {
    const Bytes fourScans = WriteFourScans(width, height);
    for (const int scans : {4, MaxJpegScans, MaxJpegScans + 1, 5000}) {
      const Bytes bytes = RepeatLastScan(fourScans, scans - 4);
      const auto start = std::chrono::steady_clock::now();
      const bool shown = !DecodeJpeg(bytes).isNull();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::printf("%5dx%-5d %7d %11zu %-8s %9.3f\n", width, height, scans, bytes.size(),
                  shown ? "shown" : "refused", took.count());
    }
  }
  return 0;
}
