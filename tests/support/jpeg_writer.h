#pragma once
// JPEG pictures written with libjpeg for the picture areas' tests and benchmarks in
// both trees: ordinary ones, and hostile ones of many scans or of a false size.

// libjpeg's header wants size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace signmaker::testing {

// How WriteJpeg writes a picture.
struct JpegForm {
  J_COLOR_SPACE colours = JCS_RGB;  // of the samples given: JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
  bool progressive = false;         // the library's usual progression of scans
  bool arithmetic = false;          // arithmetic coding instead of Huffman coding
  // When above zero: a progression of its own, the AC coefficients cut into `bands`
  // scans and every coefficient sent in `levels` steps of precision. Grey pictures
  // only; it makes levels * (bands + 1) scans, at most 64 per level.
  int bands = 0;
  int levels = 1;
};

// A `width` x `height` JPEG picture whose every pixel has the samples `pixel`.
// Aborts on a libjpeg error: the caller asked for a picture it cannot write.
Bytes WriteJpeg(int width, int height, const std::vector<JSAMPLE>& pixel, const JpegForm& form = {});

// The JPEG picture with its last scan (marker, header and data) sent `copies` more
// times before the end marker, as a hostile file does to make decoding slow.
Bytes RepeatLastScan(const Bytes& jpeg, int copies);

// The JPEG picture with the size in its frame header changed to `width` x `height`,
// the data behind it left as it was.
Bytes WithFrameSize(Bytes jpeg, std::uint16_t width, std::uint16_t height);

}  // namespace signmaker::testing
