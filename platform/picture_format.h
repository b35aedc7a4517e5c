#pragma once
// Which picture format bytes hold, by their signature: the same answer for both
// picture areas and their decoders.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/types.h"

namespace signmaker::platform {

enum class PictureFormat { None, Png, Jpeg, Bmp, Gif };

// The format whose signature the bytes begin with; None for any other bytes. The
// format is never guessed from anything else.
inline PictureFormat PictureFormatOf(const Bytes& bytes) {
  const auto startsWith = [&bytes](std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  };
  if (startsWith("\x89PNG\r\n\x1A\n")) return PictureFormat::Png;
  // A start-of-image marker, then a marker.
  if (startsWith("\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (startsWith("BM")) return PictureFormat::Bmp;
  if (startsWith("GIF87a") || startsWith("GIF89a")) return PictureFormat::Gif;
  return PictureFormat::None;
}

}  // namespace signmaker::platform
