// How long the picture area takes over progressive JPEG pictures of many scans, in
// either tree (the Windows one runs under Wine): an ordinary one, one with as many
// scans as allowed, one scan more, and hostile ones of thousands, at the sign picture's
// size and larger. The pictures are one flat grey, so that every scan after the first
// few is a handful of bytes that still makes the decoder pass over the whole picture.
// Each row times the JPEG decoder shared by both trees, then the tree's own picture
// area decoding of the same bytes (what the window thread does when the sign picture
// arrives). Arguments: none.

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/jpeg/jpeg_reader.h"
#include "tests/support/jpeg_writer.h"
#ifdef _WIN32
#include "platform/win32_ui/win32_picture_decoder.h"
#else
#include "platform/qt/picture_box.h"
#endif

namespace {

using signmaker::Bytes;
using signmaker::platform::jpeg::MaxJpegScans;
using signmaker::testing::RepeatLastScan;

// A flat grey `width` x `height` picture of four scans: the DC and AC coefficients
// each sent in two steps of precision.
Bytes WriteFourScans(int width, int height) {
  return signmaker::testing::WriteJpeg(width, height, {128}, {.colours = JCS_GRAYSCALE, .bands = 1, .levels = 2});
}

bool DecodeShared(const Bytes& bytes) {
  Bytes pixels;
  return signmaker::platform::jpeg::DecodeJpegRgba(bytes, [&pixels](unsigned width, unsigned height) {
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    return pixels.data();
  });
}

bool DecodeInPictureArea(const Bytes& bytes) {
#ifdef _WIN32
  return signmaker::platform::win32::DecodePictureWin32(bytes).has_value();
#else
  return !signmaker::platform::qt::DecodePicture(bytes).isNull();
#endif
}

// Runs `decode` over `bytes`: whether it gave a picture, and the seconds it took.
template <typename Decode>
std::pair<bool, double> Time(Decode decode, const Bytes& bytes) {
  const auto start = std::chrono::steady_clock::now();
  const bool shown = decode(bytes);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {shown, took.count()};
}

}  // namespace

int main() {
  std::printf("%-11s %6s %10s | %-8s %8s | %-8s %8s\n", "picture", "scans", "file bytes", "decoder", "seconds",
              "area", "seconds");
  for (const auto& [width, height] : {std::pair{64, 64}, std::pair{440, 456}, std::pair{2048, 2048},
                                      std::pair{8192, 4096}}) {
    const Bytes fourScans = WriteFourScans(width, height);
    for (const int scans : {4, MaxJpegScans, MaxJpegScans + 1, 5000, 20000}) {
      const Bytes bytes = RepeatLastScan(fourScans, scans - 4);
      const auto [decoded, decoderSeconds] = Time(DecodeShared, bytes);
      const auto [shown, areaSeconds] = Time(DecodeInPictureArea, bytes);
      std::printf("%5dx%-5d %6d %10zu | %-8s %8.3f | %-8s %8.3f\n", width, height, scans, bytes.size(),
                  decoded ? "shown" : "refused", decoderSeconds, shown ? "shown" : "refused", areaSeconds);
      std::fflush(stdout);
    }
  }
  return 0;
}
