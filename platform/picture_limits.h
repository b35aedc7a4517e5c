#pragma once
// How large a picture the picture areas decode, the same for every format and both
// window toolkits, and what they say of bytes they do not show.

#include <string_view>

#include "platform/status.h"

namespace signmaker::platform {

// Pictures wider or taller than this, or with more pixels than the second limit,
// are refused before any pixel memory is taken.
inline constexpr unsigned MaxPictureSide = 16384;
inline constexpr unsigned long long MaxPicturePixels = 32ull * 1024 * 1024;

// True for a picture of `width` x `height` that is not empty and within both limits.
inline bool WithinPictureLimits(unsigned long long width, unsigned long long height) {
  return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
         width * height <= MaxPicturePixels;
}

// Bytes given to a picture area that show as no picture.
inline Status NotAPicture() { return Status::NotPicture("no JPEG, PNG, BMP or GIF picture that can be shown"); }

// A picture operation on a control that is no picture area.
inline Status NoPictureArea(std::string_view control) {
  return Status::InvalidArgument("no picture area " + Text(control));
}

}  // namespace signmaker::platform
