#pragma once
// PNG pictures written with libpng: the picture put on the clipboard by both window
// toolkits.

#include <cstdint>

#include "platform/types.h"

namespace signmaker::platform::png {

// The PNG file of the `width` x `height` picture whose pixels `rgba` holds: 8-bit RGBA
// with straight alpha, rows top to bottom without padding. Empty when it cannot be
// written (a size of zero, no memory). Any thread.
Bytes EncodePngRgba(unsigned width, unsigned height, const std::uint8_t* rgba);

}  // namespace signmaker::platform::png
