#pragma once
// The sign photos of the picture service: a scene, the one holding the sign and the sign
// itself, drawn from the style table and the SVG parts built into the program, with the
// user's words set on the sign. Needs no GUI stack; fonts come from the system.

#include <optional>
#include <string>
#include <string_view>

namespace signmaker::services {

// Size of every sign picture, in pixels.
inline constexpr int SignPictureWidth = 440;
inline constexpr int SignPictureHeight = 456;

// Number of styles, the rows 0 to SignStyleCount - 1 of the program's catalogue.
inline constexpr int SignStyleCount = 153;

// JPEG bytes (440 x 456) of the sign photo of catalogue row `style` (0 to 152) carrying
// `words` (UTF-8; may be empty, long, Latin, CJK or mixed; a byte sequence that is no
// UTF-8 is shown as a replacement mark, control characters as spaces). Same input, same
// bytes. Any thread, any number at once; the parts are parsed once and kept.
// Empty bytes for a style outside 0 to 152, and when the built-in parts cannot be
// drawn (a broken build; the first call logs why to standard error).
std::string RenderSignPicture(int style, std::string_view words);

// Where the words went on the sign of `style`, in picture pixels: for tests and tools.
struct SignWordsPlacement {
  double boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;  // the sign's writing area
  double inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;  // what the letters cover
  int lines = 0;            // 0 when the sign stays blank
  double pixelSize = 0;     // the letters' size
  bool shortened = false;   // the words did not fit whole and end with "…"
  std::string shown;        // the text as drawn, line breaks as "\n"
};

// The placement RenderSignPicture gives `words` on the sign of `style`; nothing for a
// style outside 0 to 152 or a broken build. Any thread.
std::optional<SignWordsPlacement> PlaceSignWords(int style, std::string_view words);

}  // namespace signmaker::services
