/*
 * Decodes a PNG held in memory with libpng. A reader object owns libpng's structures and feeds
 * them from the byte buffer. The header is read and transformed to 8-bit RGBA, then the caller's
 * callback supplies the pixel memory, and the rows are read straight into it. libpng reports each
 * error by a longjmp back to the setjmp of whichever read step is running, which turns it into a
 * false result.
 */
#include "platform/png/png_reader.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/picture_format.h"

namespace signmaker::platform::png {
namespace {

// The bytes libpng reads from.
struct MemorySource {
  const Bytes* bytes = nullptr;
  std::size_t offset = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  // A request for more than the bytes that remain raises a libpng error, which jumps out of the
  // read in progress. The subtraction cannot wrap, because offset only grows after this check.
  if (count > source->bytes->size() - source->offset) png_error(png, "truncated");
  std::memcpy(out, source->bytes->data() + source->offset, count);
  source->offset += count;
}

// libpng's error handler must not return; the jump back to the active setjmp is how each read step
// learns of a failure.
[[noreturn]] void FailDecoding(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped, so nothing is printed for them.
void IgnoreWarning(png_structp, png_const_charp) {}

// Owns libpng's read and info structures.
class PngReader {
 public:
  explicit PngReader(const Bytes& bytes) {
    source_.bytes = &bytes;
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailDecoding, IgnoreWarning);
    if (png_ == nullptr) return;
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) return;
    png_set_read_fn(png_, &source_, ReadFromMemory);
    // libpng refuses a side above the limit while it reads the header, before the pixel-count
    // check made later.
    png_set_user_limits(png_, MaxPictureSide, MaxPictureSide);
  }
  // info_ is passed only when it was made; otherwise libpng is given null for it.
  ~PngReader() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool valid() const { return png_ != nullptr && info_ != nullptr; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  MemorySource source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// The two functions below hold a setjmp each: they keep no objects with destructors,
// so that libpng's longjmp on an error skips nothing that must be released.

// Reads the header and asks libpng for 8-bit RGBA rows. False on an error.
bool ReadHeader(const PngReader& reader, png_uint_32* width, png_uint_32* height) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  // These transforms expand palette, low-bit grey and transparency chunks to full channels, cut
  // 16-bit samples to 8 bits, turn grey into RGB, and add an opaque alpha where none exists, so
  // every pixel ends as four bytes.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // png_read_image then runs every interlace pass over the rows by itself.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  // Checks that the transforms gave exactly four bytes per pixel: a width of 100 must give 400 row
  // bytes, or the caller's packed rows would not match.
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool ReadRows(const PngReader& reader, png_bytepp rows) {
  png_structp png = reader.png();
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool DecodePngRgba(const Bytes& bytes, const PixelsFor& pixelsFor) {
  if (PictureFormatOf(bytes) != PictureFormat::Png) return false;
  PngReader reader(bytes);
  if (!reader.valid()) return false;
  png_uint_32 width = 0, height = 0;
  if (!ReadHeader(reader, &width, &height)) return false;
  // This also checks the total pixel count; libpng's own limit covers only each side.
  if (!WithinPictureLimits(width, height)) return false;
  std::uint8_t* pixels = pixelsFor(width, height);
  if (pixels == nullptr) return false;
  std::vector<png_bytep> rows(height);
  // Row y starts y × width × 4 bytes in, because the callback's memory has no padding between
  // rows.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + static_cast<std::size_t>(y) * width * 4;
  return ReadRows(reader, rows.data());
}

}  // namespace signmaker::platform::png
