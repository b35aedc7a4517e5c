#pragma once
// PNG and BMP pictures written byte by byte for the picture areas' tests in both trees:
// an honest header, and the pixels as they are (a PNG's in stored deflate blocks).

#include <cstdint>

#include "platform/types.h"

namespace signmaker::testing {

// An 8-bit RGBA PNG of `width` x `height`; `rgba` holds the pixels, rows top to bottom,
// or nothing for a picture whose header claims pixels that its data does not hold.
Bytes WritePng(std::uint32_t width, std::uint32_t height, const Bytes& rgba);

// A 24-bit bottom-up BMP of `width` x `height`; `bgr` holds the pixels, rows top to
// bottom, or nothing for a picture whose header claims pixels that its data does not hold.
Bytes WriteBmp(std::int32_t width, std::int32_t height, const Bytes& bgr);

}  // namespace signmaker::testing
