#include "services/render/style_table.h"

#include <array>
#include <charconv>

namespace signmaker::services::render {
namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t end = text.find(separator);
    fields.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return fields;
    text.remove_prefix(end + 1);
  }
}

bool IsName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

std::optional<int> ParseHexByte(std::string_view two) {
  int value = 0;
  const auto [end, failure] = std::from_chars(two.data(), two.data() + two.size(), value, 16);
  if (failure != std::errc() || end != two.data() + two.size()) return std::nullopt;
  return value;
}

std::optional<Look> ParseLook(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, Lettering>, 7> Names = {{
      {"ink", Lettering::Ink},
      {"kai", Lettering::Kai},
      {"chalk", Lettering::Chalk},
      {"neon", Lettering::Neon},
      {"glow", Lettering::Glow},
      {"spray", Lettering::Spray},
      {"rainbow", Lettering::Rainbow},
  }};
  const std::vector<std::string_view> parts = Split(text, ' ');
  if (parts.size() != 2 || parts[1].size() != 7 || parts[1][0] != '#') return std::nullopt;
  Look look;
  bool named = false;
  for (const auto& [name, lettering] : Names) {
    if (parts[0] == name) {
      look.lettering = lettering;
      named = true;
    }
  }
  const auto red = ParseHexByte(parts[1].substr(1, 2));
  const auto green = ParseHexByte(parts[1].substr(3, 2));
  const auto blue = ParseHexByte(parts[1].substr(5, 2));
  if (!named || !red || !green || !blue) return std::nullopt;
  look.colour = {static_cast<std::uint8_t>(*red), static_cast<std::uint8_t>(*green),
                 static_cast<std::uint8_t>(*blue)};
  return look;
}

}  // namespace

std::optional<std::vector<StyleRow>> ParseStyleTable(std::string_view text, std::string* error) {
  std::vector<std::string_view> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  const auto fail = [&](size_t line, std::string_view what) {
    *error = "line " + std::to_string(line + 1) + ": " + std::string(what);
    return std::nullopt;
  };
  if (lines.empty() || lines[0] != "row\tcaption\tholder\tscene\tsign\tlook") {
    return fail(0, "the header is not row, caption, holder, scene, sign, look");
  }
  std::vector<StyleRow> rows;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> fields = Split(lines[i], '\t');
    if (fields.size() != 6) return fail(i, "not six fields");
    StyleRow row;
    const auto [end, failure] =
        std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), row.row);
    if (failure != std::errc() || end != fields[0].data() + fields[0].size() ||
        row.row != static_cast<int>(rows.size())) {
      return fail(i, "row number out of order");
    }
    if (fields[1].empty()) return fail(i, "no caption");
    row.caption = fields[1];
    for (std::string_view part : Split(fields[2], '+')) {
      if (!IsName(part)) return fail(i, "holder part is no name");
      row.holder.emplace_back(part);
    }
    if (!IsName(fields[3]) || !IsName(fields[4])) return fail(i, "scene or sign is no name");
    row.scene = fields[3];
    row.sign = fields[4];
    const std::optional<Look> look = ParseLook(fields[5]);
    if (!look) return fail(i, "look is not \"lettering #rrggbb\"");
    row.look = *look;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace signmaker::services::render
