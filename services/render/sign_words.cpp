#include "services/render/sign_words.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace signmaker::services::render {
namespace {

constexpr char Ellipsis[] = "\xe2\x80\xa6";  // "…"

// The letters may grow to this share of the writing area's height.
constexpr double MaxSizeOfHeight = 0.62;

// Widths of the strokes around the letters, as shares of the letters' size: the widest
// ring of a neon glow, the light around a light box's letters, the outline of spray
// paint, the outline of rainbow letters.
constexpr double NeonHalo = 0.30;
constexpr double GlowStroke = 0.14;
constexpr double SprayStroke = 0.16;
constexpr double RainbowStroke = 0.12;

struct Face {
  const char* family;
  PangoWeight weight;
};

Face FaceOf(Lettering lettering) {
  switch (lettering) {
    case Lettering::Kai:
    case Lettering::Chalk:
      // Latin letters from a face that writes them by hand, the rest from the Kai face.
      return {"Comic Neue, AR PL UKai CN", PANGO_WEIGHT_NORMAL};
    default:
      return {"Noto Sans CJK SC", PANGO_WEIGHT_BOLD};
  }
}

// A Pango context of this thread's font map (Pango keeps one per thread), laid out
// without hinting so that the sizes scale smoothly and every thread sets alike.
OwnedObject<PangoContext> NewContext() {
  OwnedObject<PangoContext> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  pango_context_set_language(context.get(), pango_language_from_string("zh-cn"));
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  return context;
}

struct Measure {
  int lines = 0;
  PangoRectangle ink{}, logical{};  // Pango units
};

Measure MeasureAt(PangoLayout* layout, PangoFontDescription* face, int pixels, int width) {
  pango_font_description_set_absolute_size(face, pixels * PANGO_SCALE);
  pango_layout_set_font_description(layout, face);
  pango_layout_set_width(layout, width * PANGO_SCALE);
  Measure measure;
  measure.lines = pango_layout_get_line_count(layout);
  pango_layout_get_extents(layout, &measure.ink, &measure.logical);
  return measure;
}

// Where the top of the layout goes for its lines to sit in the middle of a box `height` high.
double TopFor(const Measure& measure, double height) {
  return (height * PANGO_SCALE - measure.logical.height) / 2.0 - measure.logical.y;
}

// How far a lettering's strokes and glow reach beyond the letters' outlines, in pixels.
double Spread(Lettering lettering, int pixels) {
  switch (lettering) {
    case Lettering::Neon:
      return std::max(1.0, pixels * NeonHalo / 2);
    case Lettering::Glow:
      return std::max(1.0, pixels * GlowStroke / 2);
    case Lettering::Spray:
      return std::max(1.0, pixels * SprayStroke / 2);
    case Lettering::Rainbow:
      return std::max(1.0, pixels * RainbowStroke / 2);
    default:
      return 0;
  }
}

// Whether the letters of a layout `layout_width` wide, with `spread` around them, stay
// inside a box of `box_width` x `height` pixels when set in its middle.
bool Fits(const Measure& measure, int layout_width, double box_width, double height, double spread) {
  if (measure.lines > MaxLines) return false;
  const double w = box_width * PANGO_SCALE, h = height * PANGO_SCALE, s = spread * PANGO_SCALE;
  if (measure.logical.height > h) return false;
  const double left = (box_width - layout_width) / 2.0 * PANGO_SCALE;
  const double top = TopFor(measure, height);
  return left + measure.ink.x >= s && left + measure.ink.x + measure.ink.width <= w - s &&
         top + measure.ink.y >= s && top + measure.ink.y + measure.ink.height <= h - s;
}

// The largest of the sizes lo to hi for which `fits` holds (taken to hold for every size
// below one for which it holds); lo - 1 when none.
template <typename Predicate>
int LargestWith(int lo, int hi, Predicate fits) {
  int best = lo - 1;
  while (lo <= hi) {
    const int middle = lo + (hi - lo) / 2;
    if (fits(middle)) {
      best = middle;
      lo = middle + 1;
    } else {
      hi = middle - 1;
    }
  }
  return best;
}

void AppendCodePoint(std::string& text, gunichar c) {
  char bytes[6];
  text.append(bytes, g_unichar_to_utf8(c, bytes));
}

// The text of each line as drawn, joined by "\n": the runs of each line in the order
// they are shown, an ellipsis run as "…".
std::string ShownText(PangoLayout* layout) {
  const char* text = pango_layout_get_text(layout);
  std::string shown;
  for (GSList* line = pango_layout_get_lines_readonly(layout); line; line = line->next) {
    if (line != pango_layout_get_lines_readonly(layout)) shown += '\n';
    for (GSList* run = static_cast<PangoLayoutLine*>(line->data)->runs; run; run = run->next) {
      const PangoItem* item = static_cast<PangoGlyphItem*>(run->data)->item;
      if (item->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) {
        shown += Ellipsis;
      } else {
        shown.append(text + item->offset, item->length);
      }
    }
  }
  return shown;
}

void SetColour(cairo_t* cairo, Colour c, double alpha = 1.0) {
  cairo_set_source_rgba(cairo, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha);
}

Colour Mix(Colour a, Colour b, double share_of_b) {
  const auto mix = [&](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(x + (y - x) * share_of_b + 0.5);
  };
  return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
}

// The grain of chalk: a mask over the canvas that leaves most of a stroke and drops
// flecks and short streaks of it. The same for every picture.
cairo_surface_t* ChalkGrain() {
  static const OwnedSurface grain = [] {
    OwnedSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, SignPictureWidth, SignPictureHeight));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    std::uint32_t state = 0x2545F491u;
    const auto next = [&] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return state;
    };
    for (int y = 0; y < SignPictureHeight; ++y) {
      for (int x = 0; x < SignPictureWidth;) {
        const std::uint32_t r = next();
        const int run = 1 + static_cast<int>(r % 5);  // streaks run along the stroke of the chalk
        const unsigned char alpha = (r >> 8) % 100 < 28 ? static_cast<unsigned char>(60 + (r >> 16) % 90) : 255;
        for (int i = 0; i < run && x < SignPictureWidth; ++i, ++x) data[y * stride + x] = alpha;
      }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
  }();
  return grain.get();
}

struct CleanWords {
  std::string text;
  bool cut = false;  // longer than MaxCharacters: cut there, ending in "…"
};

CleanWords Clean(std::string_view words) {
  const auto blank = [](gunichar c) { return g_unichar_isspace(c) || c == 0x3000; };
  CleanWords clean;
  std::vector<gunichar> characters;
  for (size_t i = 0; i < words.size();) {
    gunichar c = g_utf8_get_char_validated(words.data() + i, static_cast<gssize>(words.size() - i));
    if (words[i] == '\0') {
      c = U' ';  // a zero byte, which the call above reports as a broken character
      i += 1;
    } else if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      c = 0xFFFD;  // one mark for each byte that starts no character
      i += 1;
    } else {
      i += g_unichar_to_utf8(c, nullptr);
    }
    const GUnicodeType type = g_unichar_type(c);
    if (type == G_UNICODE_CONTROL || type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR) {
      c = U' ';
    }
    if (blank(c)) {
      if (!characters.empty() && characters.size() < MaxCharacters) characters.push_back(c);
      continue;
    }
    if (characters.size() >= MaxCharacters) {
      clean.cut = true;
      break;
    }
    characters.push_back(c);
  }
  while (!characters.empty() && blank(characters.back())) characters.pop_back();
  for (gunichar c : characters) AppendCodePoint(clean.text, c);
  if (clean.cut) clean.text += Ellipsis;
  return clean;
}

}  // namespace

FittedWords FitWords(std::string_view words, const Box& box, Lettering lettering) {
  FittedWords fitted;
  SignWordsPlacement& placement = fitted.placement;
  placement.boxX = box.x;
  placement.boxY = box.y;
  placement.boxWidth = box.width;
  placement.boxHeight = box.height;
  const CleanWords clean = Clean(words);
  const std::string& text = clean.text;
  if (text.empty()) return fitted;
  placement.shortened = clean.cut;

  const OwnedObject<PangoContext> context = NewContext();
  OwnedObject<PangoLayout> layout(pango_layout_new(context.get()));
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  const Face face = FaceOf(lettering);
  const OwnedFontDescription description(pango_font_description_new());
  pango_font_description_set_family(description.get(), face.family);
  pango_font_description_set_weight(description.get(), face.weight);

  const int width = static_cast<int>(box.width);
  const int largest = std::max(MinPixelSize, static_cast<int>(box.height * MaxSizeOfHeight));
  const auto fits_at = [&](int pixels, int layout_width) {
    return Fits(MeasureAt(layout.get(), description.get(), pixels, layout_width), layout_width, box.width,
                box.height, Spread(lettering, pixels));
  };
  int pixels = LargestWith(MinPixelSize, largest, [&](int p) { return fits_at(p, width); });
  int layout_width = width;
  if (pixels >= MinPixelSize) {
    // Lines of even length: the narrowest width that keeps the same number of lines.
    const int lines = MeasureAt(layout.get(), description.get(), pixels, width).lines;
    if (lines > 1) {
      const int narrowest = width - LargestWith(0, width - width / lines, [&](int less) {
        const int w = width - less;
        const Measure m = MeasureAt(layout.get(), description.get(), pixels, w);
        return m.lines == lines && Fits(m, w, box.width, box.height, Spread(lettering, pixels));
      });
      layout_width = narrowest;
    }
  } else {
    // Too long even small: the smallest letters, as many lines as fit, the last ending in "…".
    // An ellipsized line fills the layout's width, so the layout is narrowed until the
    // letters and what surrounds them clear the box's sides.
    pixels = MinPixelSize;
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    bool fits = false;
    for (int lines = MaxLines; lines >= 1 && !fits; --lines) {
      pango_layout_set_height(layout.get(), -lines);
      for (int w = width; w > width / 2 && !fits; w -= 2) {
        fits = fits_at(pixels, w);
        if (fits) layout_width = w;
      }
    }
    placement.shortened = true;
  }
  const Measure measure = MeasureAt(layout.get(), description.get(), pixels, layout_width);
  fitted.x = box.x + (box.width - layout_width) / 2.0;
  fitted.y = box.y + TopFor(measure, box.height) / PANGO_SCALE;
  placement.lines = measure.lines;
  placement.pixelSize = pixels;
  const double spread = Spread(lettering, pixels);
  placement.inkX = fitted.x + static_cast<double>(measure.ink.x) / PANGO_SCALE - spread;
  placement.inkY = fitted.y + static_cast<double>(measure.ink.y) / PANGO_SCALE - spread;
  placement.inkWidth = static_cast<double>(measure.ink.width) / PANGO_SCALE + 2 * spread;
  placement.inkHeight = static_cast<double>(measure.ink.height) / PANGO_SCALE + 2 * spread;
  placement.shown = ShownText(layout.get());
  fitted.layout = std::move(layout);
  return fitted;
}

void DrawWords(cairo_t* cairo, const FittedWords& words, const Look& look) {
  if (!words.layout) return;
  cairo_save(cairo);
  cairo_new_path(cairo);
  cairo_move_to(cairo, words.x, words.y);
  pango_cairo_layout_path(cairo, words.layout.get());
  cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
  const Colour white{255, 255, 255};
  const double size = words.placement.pixelSize;
  switch (look.lettering) {
    case Lettering::Ink:
    case Lettering::Kai:
      SetColour(cairo, look.colour);
      cairo_fill(cairo);
      break;
    case Lettering::Chalk: {
      cairo_push_group(cairo);
      SetColour(cairo, look.colour, 0.92);
      cairo_fill(cairo);
      const OwnedPattern chalk(cairo_pop_group(cairo));
      cairo_set_source(cairo, chalk.get());
      cairo_mask_surface(cairo, ChalkGrain(), 0, 0);
      break;
    }
    case Lettering::Neon: {
      // The glow spreads with the size of the letters.
      const std::array<std::pair<double, double>, 3> halo = {{{NeonHalo, 0.10}, {0.18, 0.20}, {0.09, 0.45}}};
      for (const auto& [width, alpha] : halo) {
        cairo_set_line_width(cairo, std::max(2.0, size * width));
        SetColour(cairo, look.colour, alpha);
        cairo_stroke_preserve(cairo);
      }
      SetColour(cairo, Mix(look.colour, white, 0.75));
      cairo_fill(cairo);
      break;
    }
    case Lettering::Glow:
      cairo_set_line_width(cairo, std::max(2.0, size * GlowStroke));
      SetColour(cairo, white, 0.55);
      cairo_stroke_preserve(cairo);
      SetColour(cairo, look.colour);
      cairo_fill(cairo);
      break;
    case Lettering::Spray:
      cairo_set_line_width(cairo, std::max(2.0, size * SprayStroke));
      SetColour(cairo, {26, 26, 30});
      cairo_stroke_preserve(cairo);
      SetColour(cairo, look.colour);
      cairo_fill(cairo);
      break;
    case Lettering::Rainbow: {
      cairo_set_line_width(cairo, std::max(2.0, size * RainbowStroke));
      SetColour(cairo, look.colour);
      cairo_stroke_preserve(cairo);
      const SignWordsPlacement& p = words.placement;
      const OwnedPattern rainbow(cairo_pattern_create_linear(p.inkX, 0, p.inkX + p.inkWidth, 0));
      const std::array<Colour, 6> colours = {
          {{230, 40, 50}, {245, 140, 20}, {235, 200, 0}, {40, 170, 70}, {30, 110, 220}, {140, 60, 200}}};
      for (size_t i = 0; i < colours.size(); ++i) {
        cairo_pattern_add_color_stop_rgb(rainbow.get(), i / (colours.size() - 1.0), colours[i].red / 255.0,
                                          colours[i].green / 255.0, colours[i].blue / 255.0);
      }
      cairo_set_source(cairo, rainbow.get());
      cairo_fill(cairo);
      break;
    }
  }
  cairo_restore(cairo);
}

}  // namespace signmaker::services::render
