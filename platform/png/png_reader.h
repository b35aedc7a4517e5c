#pragma once
// PNG pictures decoded with libpng, for the picture areas of both window toolkits.

#include <cstdint>
#include <functional>

#include "platform/picture_limits.h"
#include "platform/types.h"

namespace signmaker::platform::png {

// True when `bytes` begin with the eight-byte PNG signature.
bool HasPngSignature(const Bytes& bytes);

// Where the pixels go: called once the size is known and within the limits, it returns
// width * height * 4 bytes of rows top to bottom, each width * 4 bytes long, or null
// to give up.
using PixelsFor = std::function<std::uint8_t*(unsigned width, unsigned height)>;

// Decodes the picture held by `bytes` as 8-bit RGBA (straight alpha) into the memory
// `pixelsFor` gives. False when the bytes are no PNG picture, are damaged or truncated,
// or exceed the limits above; the memory may then hold part of a picture. Never
// crashes on hostile data. Any thread.
bool DecodePngRgba(const Bytes& bytes, const PixelsFor& pixelsFor);

}  // namespace signmaker::platform::png
