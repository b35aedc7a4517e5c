#pragma once
// What the fuzz targets of the picture decoders shared by both picture areas check:
// no crash, no read out of bounds, memory asked for once at most and only within the
// size limits, and (for formats without transparency) an opaque picture.

#include <cstdint>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/rgba_decoder.h"
#include "tests/fuzz/fuzz_target.h"

namespace signmaker::fuzz {

inline void DecodeHostileBytes(platform::RgbaDecoder decode, const std::uint8_t* data, std::size_t size,
                               bool opaque) {
  std::vector<std::uint8_t> pixels;
  int asked = 0;
  const bool decoded = decode(Bytes(data, data + size), [&](unsigned width, unsigned height) -> std::uint8_t* {
    ++asked;
    Require(width > 0 && height > 0 && width <= platform::MaxPictureSide && height <= platform::MaxPictureSide &&
                static_cast<unsigned long long>(width) * height <= platform::MaxPicturePixels,
            "memory is asked for only within the limits");
    pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return pixels.data();
  });
  Require(asked <= 1, "memory is asked for once at most");
  Require(!decoded || asked == 1, "a decoded picture is in the memory asked for");
  if (decoded && opaque) Require(pixels[pixels.size() - 1] == 255, "a decoded picture is opaque");
}

}  // namespace signmaker::fuzz
