/*
 * Writes a Cairo RGB24 image surface out as JPEG bytes held in memory. EncodeJpeg first repacks
 * each 32-bit Cairo pixel into three RGB bytes, since libjpeg reads only packed rows. Encode then
 * runs libjpeg on those rows, with its fatal-error handler replaced by a longjmp back into Encode,
 * so that a failure makes the function return false instead of ending the process.
 */
#include "services/render/jpeg_encode.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace signmaker::services::render {
namespace {

// The manager must stay the first member: JumpOut turns the library's pointer to it back into the
// whole ErrorExit.
struct ErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Takes the place of libjpeg's default error_exit, which ends the process.
[[noreturn]] void JumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->jump, 1); }

// Runs the encoder; between setjmp and the end only plain data lives here, so that a
// jump out of the library leaves nothing to destroy. False when the library failed.
bool Encode(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out,
            unsigned long* size) {
  jpeg_compress_struct info;
  ErrorExit error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOut;
  // Reached a second time only through JumpOut; any buffer already in *out is still freed by the
  // caller.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // The library allocates the output buffer and sets *out and *size as it writes.
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // The integer DCT method is set explicitly rather than left to the library default.
  info.dct_method = JDCT_ISLOW;
  // Builds Huffman tables for this very image, which makes the file smaller at the cost of one
  // more pass.
  info.optimize_coding = TRUE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, but the library only reads from it.
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<size_t>(info.next_scanline) * width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::string EncodeJpeg(cairo_surface_t* surface, int quality) {
  // Any other format would break the 32-bit pixel reading below.
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) return {};
  // Pending drawing must reach the pixel data before it is read.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  // Rows can be padded, so each row starts at y times the stride, not at y times the width times
  // 4.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Cairo keeps each pixel as a native-endian 32-bit word 0xXXRRGGBB.
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    std::uint8_t* out = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      // The top byte is ignored: 0x00FF8020 gives 255, 128, 32.
      out[3 * x] = static_cast<std::uint8_t>(row[x] >> 16);
      out[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
      out[3 * x + 2] = static_cast<std::uint8_t>(row[x]);
    }
  }
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  const bool encoded = Encode(rgb.data(), width, height, quality, &bytes, &size);
  std::string jpeg;
  if (encoded) jpeg.assign(reinterpret_cast<const char*>(bytes), size);
  // Freed whether or not encoding succeeded; free accepts the null pointer left when nothing was
  // allocated.
  std::free(bytes);
  return jpeg;
}

}  // namespace signmaker::services::render
