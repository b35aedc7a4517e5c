#pragma once
// PNG pictures decoded with libpng.

#include <QImage>

#include "platform/qt/picture_limits.h"
#include "platform/types.h"

namespace signmaker::platform::qt {

// True when `bytes` begin with the eight-byte PNG signature.
bool HasPngSignature(const Bytes& bytes);

// The picture held by `bytes` as a 32-bit RGBA image; a null image when the bytes are
// no PNG picture, are damaged or truncated, or exceed the limits of picture_limits.h.
// Never crashes on hostile data. Any thread.
QImage DecodePng(const Bytes& bytes);

}  // namespace signmaker::platform::qt
