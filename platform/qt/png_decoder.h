#pragma once
// PNG pictures decoded with libpng (platform/png) into Qt images.

#include <QImage>

#include "platform/png/png_reader.h"
#include "platform/types.h"

namespace signmaker::platform::qt {

using png::HasPngSignature;

// The picture held by `bytes` as a 32-bit RGBA image; a null image when the bytes are
// no PNG picture, are damaged or truncated, or exceed the limits of platform/picture_limits.h.
// Never crashes on hostile data. Any thread.
QImage DecodePng(const Bytes& bytes);

}  // namespace signmaker::platform::qt
