#pragma once
// One sign photo drawn as pixels, before it is written as JPEG.

#include <string_view>

#include "services/render/owned.h"
#include "services/render/part_kit.h"

namespace signmaker::services::render {

// The picture of `style` carrying `words`: an RGB24 image surface of the picture's size,
// or null when a part could not be drawn. Any thread.
OwnedSurface ComposeSign(const StyleParts& style, std::string_view words);

}  // namespace signmaker::services::render
