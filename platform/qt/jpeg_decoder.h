#pragma once
// JPEG pictures decoded with libjpeg.

#include <QImage>

#include "platform/picture_limits.h"
#include "platform/types.h"

namespace signmaker::platform::qt {

// A progressive JPEG is read in scans, each a pass over the whole picture; an ordinary
// one has about ten. A picture of more scans is refused as it is reached, so that a
// small file of thousands of scans cannot hold the window for seconds.
inline constexpr int MaxJpegScans = 32;

// True when `bytes` begin as a JPEG picture does (a start-of-image marker, then a marker).
bool HasJpegSignature(const Bytes& bytes);

// The picture held by `bytes` as a 32-bit RGBA image (opaque); grey, RGB, YCbCr, CMYK
// and YCCK pictures are all shown in RGB. A null image when the bytes are no JPEG
// picture, are damaged beyond reading, exceed the limits of platform/picture_limits.h or have more
// scans than MaxJpegScans. A picture cut short shows its upper part, the rest grey.
// Never crashes on hostile data; writes nothing to stderr. Any thread.
QImage DecodeJpeg(const Bytes& bytes);

}  // namespace signmaker::platform::qt
