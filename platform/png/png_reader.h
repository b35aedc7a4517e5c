#pragma once
// PNG pictures decoded with libpng, for the picture areas of both window toolkits.

#include "platform/picture_limits.h"
#include "platform/rgba_decoder.h"
#include "platform/types.h"

namespace signmaker::platform::png {

// Decodes the picture held by `bytes` as 8-bit RGBA (straight alpha) into the memory
// `pixelsFor` gives. False when the bytes are no PNG picture, are damaged or
// truncated, or exceed the picture limits; the memory may then hold part of a picture.
// Never crashes on hostile data. Any thread.
bool DecodePngRgba(const Bytes& bytes, const PixelsFor& pixelsFor);

}  // namespace signmaker::platform::png
