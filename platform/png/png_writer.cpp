/*
 * Encodes tightly packed RGBA pixels as a PNG in memory through libpng's simplified write API. It
 * calls the API twice: first with no buffer to learn the size, then to fill a buffer of that size.
 * The image structure is freed on each failure.
 */
#include "platform/png/png_writer.h"

#include <png.h>

namespace signmaker::platform::png {

Bytes EncodePngRgba(unsigned width, unsigned height, const std::uint8_t* rgba) {
  if (width == 0 || height == 0 || rgba == nullptr) return {};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba, 0, nullptr) == 0 || size == 0) {
    png_image_free(&image);
    return {};
  }
  Bytes written(size);
  if (png_image_write_to_memory(&image, written.data(), &size, 0, rgba, 0, nullptr) == 0) {
    png_image_free(&image);
    return {};
  }
  written.resize(size);
  return written;
}

}  // namespace signmaker::platform::png
