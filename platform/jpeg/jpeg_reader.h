#pragma once
// JPEG pictures decoded with libjpeg, for the picture areas of both window toolkits.

#include "platform/picture_limits.h"
#include "platform/rgba_decoder.h"
#include "platform/types.h"

namespace signmaker::platform::jpeg {

// A progressive JPEG is read in scans, each a pass over the whole picture; an ordinary
// one has about ten. A picture of more scans is refused as it is reached, so that a
// small file of thousands of scans cannot hold the window for seconds.
inline constexpr int MaxJpegScans = 32;

// Decodes the picture held by `bytes` as 8-bit RGBA into the memory `pixelsFor` gives,
// every alpha byte 255; grey, RGB, YCbCr, CMYK and YCCK pictures are all given in RGB.
// A progressive picture's scans are all read, and counted, before the memory is asked
// for. False when the bytes are no JPEG picture, are damaged beyond reading, exceed
// the picture limits or have more scans than MaxJpegScans; the memory may then hold
// part of a picture. A picture cut short gives its upper part, the rest grey. Never
// crashes on hostile data; writes nothing to stderr. Any thread.
bool DecodeJpegRgba(const Bytes& bytes, const PixelsFor& pixelsFor);

}  // namespace signmaker::platform::jpeg
