#pragma once
// What the sign picture tests share: UTF-8 texts and one style per kind of sign.

#include <map>
#include <string>
#include <string_view>

#include "services/render/part_kit.h"

namespace signmaker::services::render {

// The sources are compiled with a GBK execution set; texts for the renderer are UTF-8.
inline std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// The first style that carries each sign, by the sign's name.
inline std::map<std::string, int> OneStylePerSign() {
  std::map<std::string, int> styles;
  for (const StyleRow& row : PartKit::BuiltIn()->Rows()) styles.emplace(row.sign, row.row);
  return styles;
}

}  // namespace signmaker::services::render
