/*
 * WriteJpeg repeats the pixel's samples across one row and writes that row for every scanline
 * through libjpeg's memory destination, so each picture is one flat colour, optionally
 * progressive, arithmetic-coded or of a hand-built scan list. RepeatLastScan and WithFrameSize
 * edit finished bytes: the first searches back from the end marker for the last scan, the second
 * patches the first frame header it meets.
 */
#include "tests/support/jpeg_writer.h"

#include <cstdlib>

namespace signmaker::testing {
namespace {

// Installed as error_exit, which must not return: prints libjpeg's message, then aborts the test.
[[noreturn]] void StopOnJpegError(j_common_ptr common) {
  (*common->err->output_message)(common);
  std::abort();
}

}  // namespace

Bytes WriteJpeg(int width, int height, const std::vector<JSAMPLE>& pixel, const JpegForm& form) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  error.error_exit = StopOnJpegError;
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&info, &out, &outSize);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  // The count of samples in `pixel` is the component count: 3 for RGB, 1 for grey, 4 for CMYK.
  info.input_components = static_cast<int>(pixel.size());
  info.in_color_space = form.colours;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  info.arith_code = form.arithmetic ? TRUE : FALSE;
  if (form.progressive) jpeg_simple_progression(&info);
  std::vector<jpeg_scan_info> scans;
  if (form.bands > 0) {
    for (int level = form.levels - 1; level >= 0; --level) {
      // Successive approximation: with levels 2 the first pass sends bit 1 and up with no earlier
      // pass (above 0), then level 0 refines bit 0 after it (above 1).
      const int above = level == form.levels - 1 ? 0 : level + 1;
      scans.push_back({1, {0}, 0, 0, above, level});
      for (int band = 0; band < form.bands; ++band) {
        // Splits coefficients 1 to 63 into bands: with bands 3 the ranges are 1-21, 22-42 and
        // 43-63, after that level's DC scan.
        scans.push_back({1, {0}, 1 + 63 * band / form.bands, 63 * (band + 1) / form.bands, above, level});
      }
    }
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes bytes(out, out + outSize);
  std::free(out);
  return bytes;
}

Bytes RepeatLastScan(const Bytes& jpeg, int copies) {
  std::size_t scan = jpeg.size() - 2;
  while (scan > 0 && !(jpeg[scan] == 0xFF && jpeg[scan + 1] == 0xDA)) --scan;
  // The copy runs from the last scan's marker up to, but not including, the two-byte end marker,
  // which is put back once after all copies.
  const Bytes last(jpeg.begin() + static_cast<std::ptrdiff_t>(scan), jpeg.end() - 2);
  Bytes bytes(jpeg.begin(), jpeg.end() - 2);
  for (int i = 0; i < copies; ++i) bytes.insert(bytes.end(), last.begin(), last.end());
  bytes.insert(bytes.end(), {0xFF, 0xD9});
  return bytes;
}

Bytes WithFrameSize(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && (jpeg[at + 1] == 0xC0 || jpeg[at + 1] == 0xC2)) {
      // Frame header offsets from its marker: two marker bytes, two of length, one of precision,
      // then height and width, each big-endian.
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  std::abort();  // the caller's picture has no frame header it could change
}

}  // namespace signmaker::testing
