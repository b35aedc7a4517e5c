#include "platform/jpeg/jpeg_reader.h"

// libjpeg's header wants size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>

#include "platform/picture_format.h"

namespace signmaker::platform::jpeg {
namespace {

// libjpeg reports a fatal error through error_exit, which must not return: ours jumps
// back to the setjmp of the decoding step under way.
struct ErrorManager : jpeg_error_mgr {
  std::jmp_buf jump;
};

[[noreturn]] void FailDecoding(j_common_ptr common) {
  std::longjmp(static_cast<ErrorManager*>(common->err)->jump, 1);
}

// Warnings (corrupt data, data cut short) leave the picture as far as it could be read:
// they are only counted, and nothing is written anywhere.
void CountWarning(j_common_ptr common, int level) {
  if (level < 0) ++common->err->num_warnings;
}
void WriteNothing(j_common_ptr) {}

// Called by libjpeg while it reads the scans of the picture: stops decoding once the
// picture has more scans than allowed.
void LimitScans(j_common_ptr common) {
  const auto* info = reinterpret_cast<j_decompress_ptr>(common);
  if (info->input_scan_number > MaxJpegScans) (*common->err->error_exit)(common);
}

// Owns libjpeg's decompression object and the managers it points to.
class JpegReader {
 public:
  JpegReader() {
    info_.err = jpeg_std_error(&error_);
    error_.error_exit = FailDecoding;
    error_.emit_message = CountWarning;
    error_.output_message = WriteNothing;
    progress_.progress_monitor = LimitScans;
  }
  ~JpegReader() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  j_decompress_ptr info() { return &info_; }
  std::jmp_buf& jump() { return error_.jump; }
  jpeg_progress_mgr* progress() { return &progress_; }
  void set_created() { created_ = true; }

 private:
  jpeg_decompress_struct info_{};
  ErrorManager error_{};
  jpeg_progress_mgr progress_{};
  bool created_ = false;
};

// The functions below hold a setjmp each: they keep no objects with destructors, so
// that libjpeg's error exit skips nothing that must be released.

// Reads the header and chooses the colours that decoding gives. False on an error and
// for pictures of colours that cannot be shown.
bool ReadHeader(JpegReader& reader, const Bytes& bytes) {
  j_decompress_ptr info = reader.info();
  if (setjmp(reader.jump())) return false;
  jpeg_create_decompress(info);
  reader.set_created();
  info->progress = reader.progress();
  jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return false;
  switch (info->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_RGB:
    case JCS_YCbCr:
      info->out_color_space = JCS_EXT_RGBA;  // libjpeg sets every alpha byte to 255
      return true;
    case JCS_CMYK:
    case JCS_YCCK:
      info->out_color_space = JCS_CMYK;  // turned into RGB row by row below
      return true;
    default:
      return false;
  }
}

// Inks as CMYK pictures store them: inverted, so that 255 is no ink.
void RgbaFromInvertedCmyk(const JSAMPLE* cmyk, JDIMENSION width, std::uint8_t* rgba) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
    const unsigned black = cmyk[3];
    rgba[0] = static_cast<std::uint8_t>(cmyk[0] * black / 255);
    rgba[1] = static_cast<std::uint8_t>(cmyk[1] * black / 255);
    rgba[2] = static_cast<std::uint8_t>(cmyk[2] * black / 255);
    rgba[3] = 255;
  }
}

// Decodes every scan, then asks `pixelsFor` for the memory and decodes the rows into it.
bool ReadRows(JpegReader& reader, const PixelsFor& pixelsFor) {
  j_decompress_ptr info = reader.info();
  if (setjmp(reader.jump())) return false;
  // A progressive picture is read as a whole here: the scan limit applies.
  if (!jpeg_start_decompress(info)) return false;
  if (info->output_width != info->image_width || info->output_height != info->image_height ||
      info->output_components != 4) {
    return false;
  }
  const std::size_t stride = static_cast<std::size_t>(info->output_width) * 4;
  std::uint8_t* const pixels = pixelsFor(info->output_width, info->output_height);
  if (pixels == nullptr) return false;
  const bool cmyk = info->out_color_space == JCS_CMYK;
  // Freed with the decompression object.
  JSAMPARRAY inks =
      cmyk ? (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, stride, 1) : nullptr;
  while (info->output_scanline < info->output_height) {
    std::uint8_t* row = pixels + info->output_scanline * stride;
    JSAMPROW target = cmyk ? inks[0] : row;
    if (jpeg_read_scanlines(info, &target, 1) != 1) return false;
    if (cmyk) RgbaFromInvertedCmyk(inks[0], info->output_width, row);
  }
  // Every row is there: whatever follows them in the bytes does not matter, so the
  // reader is not asked to finish (the destructor releases it).
  return true;
}

}  // namespace

bool DecodeJpegRgba(const Bytes& bytes, const PixelsFor& pixelsFor) {
  if (PictureFormatOf(bytes) != PictureFormat::Jpeg) return false;
  JpegReader reader;
  if (!ReadHeader(reader, bytes)) return false;
  const JDIMENSION width = reader.info()->image_width;
  const JDIMENSION height = reader.info()->image_height;
  if (!WithinPictureLimits(width, height)) return false;
  return ReadRows(reader, pixelsFor);
}

}  // namespace signmaker::platform::jpeg
