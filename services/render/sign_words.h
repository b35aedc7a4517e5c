#pragma once
// Setting the user's words on a sign: the largest size at which they fit the sign's
// writing area in at most three lines, broken where the script allows, centred; words
// that do not fit even small are cut short with "…"; empty words leave the sign blank.

#include <cairo.h>
#include <pango/pango.h>

#include <string>
#include <string_view>

#include "services/render/owned.h"
#include "services/render/sign_render.h"
#include "services/render/style_table.h"
#include "services/render/svg_part.h"

namespace signmaker::services::render {

// The most lines a sign carries, and the smallest letters it shrinks them to.
inline constexpr int MaxLines = 3;
inline constexpr int MinPixelSize = 16;
// Words are cut (and end with "…") after this many characters before they are set: more
// would never fit, and setting them would only cost time.
inline constexpr int MaxCharacters = 160;

struct FittedWords {
  OwnedObject<PangoLayout> layout;  // null when the sign stays blank
  double x = 0, y = 0;              // where the layout's top left goes
  SignWordsPlacement placement;
};

// Fits `words` into `box` in the face of `lettering`: set as valid UTF-8 (other bytes
// become U+FFFD), control characters as spaces, without spaces at either end. Any thread.
FittedWords FitWords(std::string_view words, const Box& box, Lettering lettering);

// Draws fitted words in `look` onto `cairo`.
void DrawWords(cairo_t* cairo, const FittedWords& words, const Look& look);

}  // namespace signmaker::services::render
