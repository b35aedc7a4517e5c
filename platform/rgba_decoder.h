#pragma once
// The shape of the picture decoders that both window toolkits share (platform/png,
// platform/jpeg): they decode into 8-bit RGBA rows in memory that the caller gives.

#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace signmaker::platform {

// Where the pixels go: called once the size is known and within the limits of
// platform/picture_limits.h, it returns width * height * 4 bytes of rows top to
// bottom, each width * 4 bytes long, or null to give up.
using PixelsFor = std::function<std::uint8_t*(unsigned width, unsigned height)>;

// A decoder of one format: true when the picture held by the bytes was decoded into
// the memory that PixelsFor gave.
using RgbaDecoder = bool (*)(const Bytes& bytes, const PixelsFor& pixelsFor);

}  // namespace signmaker::platform
