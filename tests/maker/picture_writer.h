#pragma once
// PNG pictures written byte by byte for the picture areas' tests in both trees: an
// honest header, and the pixels in stored (uncompressed) deflate blocks.

#include <cstdint>

#include "platform/types.h"

namespace signmaker::testing {

// An 8-bit RGBA PNG of `width` x `height`; `rgba` holds the pixels, rows top to bottom,
// or nothing for a picture whose header claims pixels that its data does not hold.
Bytes WritePng(std::uint32_t width, std::uint32_t height, const Bytes& rgba);

}  // namespace signmaker::testing
