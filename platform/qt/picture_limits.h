#pragma once
// How large a picture the picture area decodes: the same for every format.

namespace signmaker::platform::qt {

// Pictures wider or taller than this, or with more pixels than the second limit,
// are refused before any pixel memory is taken.
inline constexpr unsigned MaxPictureSide = 16384;
inline constexpr unsigned long long MaxPicturePixels = 32ull * 1024 * 1024;

}  // namespace signmaker::platform::qt
