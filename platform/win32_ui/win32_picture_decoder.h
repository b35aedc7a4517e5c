#pragma once
// Pictures decoded for the picture area: PNG and JPEG through the decoders shared with
// Linux (platform/png, platform/jpeg), BMP and GIF through the system's picture loader
// (Windows Imaging Component).

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/types.h"

namespace signmaker::platform::win32 {

// Pictures wider or taller than MaxPictureSide, or with more pixels than
// MaxPicturePixels, are refused before any pixel memory is taken (the limits of
// platform/picture_limits.h, as in the Linux picture area).
using platform::MaxPicturePixels;
using platform::MaxPictureSide;

// A decoded picture: rows top to bottom, each pixel 32-bit premultiplied BGRA.
struct PicturePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;  // width * height * 4 bytes
};

// The first frame of `bytes` when they are a JPEG, PNG, BMP or GIF picture within the
// limits above, and for JPEG within platform/jpeg's limit of scans; nullopt for
// anything else, damaged or truncated data included. The format is taken from the
// bytes' signature (platform/picture_format.h), never guessed. Never crashes on
// hostile data; any thread.
std::optional<PicturePixels> DecodePictureWin32(const Bytes& bytes);

}  // namespace signmaker::platform::win32
