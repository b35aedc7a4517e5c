// How long the picture area takes over progressive JPEG pictures of many scans: an
// ordinary one, one with as many scans as allowed and one of thousands, at a middling
// size and at the largest size allowed. The pictures are one flat grey, so that every
// scan after the first few is a handful of bytes that still makes the decoder pass over
// the whole picture. Arguments: none.

// libjpeg's header wants size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/qt/jpeg_decoder.h"

namespace {

using signmaker::Bytes;
using signmaker::platform::qt::DecodeJpeg;
using signmaker::platform::qt::MaxJpegScans;

// A flat grey `width` x `height` picture of four scans: the DC and AC coefficients
// each sent in two steps of precision.
Bytes WriteFourScans(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  const jpeg_scan_info scans[] = {
      {1, {0}, 0, 0, 0, 1}, {1, {0}, 1, 63, 0, 1}, {1, {0}, 0, 0, 1, 0}, {1, {0}, 1, 63, 1, 0}};
  info.scan_info = scans;
  info.num_scans = 4;
  jpeg_start_compress(&info, TRUE);
  const std::vector<JSAMPLE> row(static_cast<std::size_t>(width), 128);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {const_cast<JSAMPLE*>(row.data())};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

// The picture with its last scan sent `copies` more times before the end marker.
Bytes RepeatLastScan(const Bytes& jpeg, int copies) {
  std::size_t scan = jpeg.size() - 2;
  while (scan > 0 && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) --scan;
  const Bytes last(jpeg.begin() + static_cast<std::ptrdiff_t>(scan), jpeg.end() - 2);
  Bytes bytes(jpeg.begin(), jpeg.end() - 2);
  for (int i = 0; i < copies; ++i) bytes.insert(bytes.end(), last.begin(), last.end());
  bytes.insert(bytes.end(), {0xFF, 0xD9});
  return bytes;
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
