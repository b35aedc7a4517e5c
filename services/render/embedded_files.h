#pragma once
// The renderer's data, built into the program: the style table and the SVG parts.

#include <cstdint>
#include <span>
#include <string_view>

namespace signmaker::services::render {

struct EmbeddedFile {
  std::string_view name;               // path under services/render, e.g. "parts/signs/heart.svg"
  std::span<const std::uint8_t> bytes;
};

// Every embedded file, in the order the build lists them.
std::span<const EmbeddedFile> EmbeddedFiles();

}  // namespace signmaker::services::render
