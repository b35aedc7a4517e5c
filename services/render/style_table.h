#pragma once
// The style table: for each catalogue row, who holds the sign, where, which sign, and how
// the words are lettered on it. One tab-separated text file, style_table.tsv, read as a
// table: row, caption, holder, scene, sign, look.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace signmaker::services::render {

struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Colour&) const = default;
};

// How the letters are drawn.
enum class Lettering {
  Ink,      // a plain bold sans
  Kai,      // handwriting in a Kai face
  Chalk,    // chalk strokes in a Kai face
  Neon,     // neon tubes: a glow around a light core
  Glow,     // the letters of a light box, softly lit
  Spray,    // spray paint with a dark outline
  Rainbow,  // bold letters filled with the rainbow's colours
};

struct Look {
  Lettering lettering = Lettering::Ink;
  Colour colour;
  bool operator==(const Look&) const = default;
};

struct StyleRow {
  int row = 0;
  std::string caption;              // UTF-8
  std::vector<std::string> holder;  // holder parts, drawn in this order ("girl", "crown")
  std::string scene;
  std::string sign;
  Look look;
};

// The rows of a table in the format of style_table.tsv: a header line, then one line per
// row "row<TAB>caption<TAB>holder<TAB>scene<TAB>sign<TAB>look", rows numbered from 0
// without gaps; holder parts joined with "+"; look "lettering #rrggbb" with lettering one
// of ink, kai, chalk, neon, glow, spray, rainbow. Nothing, with `*error` naming the line
// and what is wrong, for any other text.
std::optional<std::vector<StyleRow>> ParseStyleTable(std::string_view text, std::string* error);

}  // namespace signmaker::services::render
