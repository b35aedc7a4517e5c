#pragma once
// How large a picture the picture areas decode, the same for every format and both
// window toolkits.

namespace signmaker::platform {

// Pictures wider or taller than this, or with more pixels than the second limit,
// are refused before any pixel memory is taken.
inline constexpr unsigned MaxPictureSide = 16384;
inline constexpr unsigned long long MaxPicturePixels = 32ull * 1024 * 1024;

}  // namespace signmaker::platform
