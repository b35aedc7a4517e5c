// Every style drawn with the same words, on one contact sheet under its row and caption,
// to look at the styles side by side (scripts/styles-sheet).
//   styles_sheet SHEET.jpg|SHEET.png WORDS [COLUMNS [SCALE]]
//   styles_sheet --pictures FOLDER WORDS     each style at full size, FOLDER/NNN.png

#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "services/render/jpeg_encode.h"
#include "services/render/part_kit.h"
#include "services/render/sign_compose.h"
#include "services/render/sign_render.h"

namespace {

using namespace signmaker::services;

// Height of the strip under each scaled picture that is kept for its caption; cell_height adds it
// to the picture's scaled height, and the caption text starts 4 pixels into the strip.
constexpr int CaptionHeight = 26;
// Margin around the sheet's edges and between neighbouring cells, both across and down.
constexpr int Gap = 8;

// Each call makes its own layout and font description and frees both before returning. The text is
// centred in `width` from (x, y) and cut with an ellipsis at its end when it does not fit.
void DrawCaption(cairo_t* cairo, const std::string& text, double x, double y, double width) {
  PangoLayout* layout = pango_cairo_create_layout(cairo);
  PangoFontDescription* face = pango_font_description_from_string("Noto Sans CJK SC 11px");
  pango_layout_set_font_description(layout, face);
  pango_layout_set_text(layout, text.c_str(), -1);
  // Pango takes widths in its own units, so the cell's pixel width is multiplied by PANGO_SCALE.
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  cairo_move_to(cairo, x, y);
  cairo_set_source_rgb(cairo, 0.12, 0.12, 0.14);
  pango_cairo_show_layout(cairo, layout);
  pango_font_description_free(face);
  g_object_unref(layout);
}

int Sheet(const std::string& path, const std::string& words, int columns, double scale) {
  const render::PartKit* kit = render::PartKit::BuiltIn();
  if (!kit) return 1;
  const auto& styles = kit->Styles();
  const int cell_width = static_cast<int>(SignPictureWidth * scale);
  const int cell_height = static_cast<int>(SignPictureHeight * scale) + CaptionHeight;
  // Rounds up, so a last row that is only partly filled still counts: 25 styles in 12 columns give
  // (25 + 11) / 12 = 3 rows.
  const int rows = (static_cast<int>(styles.size()) + columns - 1) / columns;
  // One leading gap plus one gap after each cell: 12 columns of 100-pixel cells give 8 + 12 * 108
  // = 1304 pixels.
  const int width = Gap + columns * (cell_width + Gap);
  const int height = Gap + rows * (cell_height + Gap);
  const render::OwnedSurface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  const render::OwnedCairo cairo(cairo_create(sheet.get()));
  cairo_set_source_rgb(cairo.get(), 0.95, 0.95, 0.94);
  cairo_paint(cairo.get());
  for (size_t i = 0; i < styles.size(); ++i) {
    // If any style fails to draw, the whole sheet is abandoned with status 1 and no file is
    // written.
    const render::OwnedSurface picture = render::ComposeSign(styles[i], words);
    if (!picture) {
      std::fprintf(stderr, "styles_sheet: style %zu does not draw\n", i);
      return 1;
    }
    // Styles fill the cells row by row: with 12 columns, index 13 lands in column 1 of row 1.
    const double x = Gap + (i % columns) * (cell_width + Gap);
    const double y = Gap + (i / columns) * (cell_height + Gap);
    // Save and restore limit the translate and scale to the picture, so the caption after them is
    // placed in plain sheet pixels.
    cairo_save(cairo.get());
    cairo_translate(cairo.get(), x, y);
    cairo_scale(cairo.get(), scale, scale);
    cairo_set_source_surface(cairo.get(), picture.get(), 0, 0);
    // The filter is set on the pattern that set_source_surface just made, so this downscaled paint
    // uses it.
    cairo_pattern_set_filter(cairo_get_source(cairo.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cairo.get());
    cairo_restore(cairo.get());
    DrawCaption(cairo.get(), std::to_string(i) + " " + styles[i].row->caption, x,
                y + cell_height - CaptionHeight + 4, cell_width);
  }
  // Only a ".png" ending gives PNG; any other path, whatever its ending, gets JPEG at quality 80.
  if (path.ends_with(".png")) {
    return cairo_surface_write_to_png(sheet.get(), path.c_str()) == CAIRO_STATUS_SUCCESS ? 0 : 1;
  }
  const std::string jpeg = render::EncodeJpeg(sheet.get(), 80);
  std::ofstream out(path, std::ios::binary);
  out.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
  // Status 1 when the encoder gave nothing or the stream failed; the file at `path` has been
  // created either way.
  return !jpeg.empty() && out.good() ? 0 : 1;
}

int Pictures(const std::string& folder, const std::string& words) {
  const render::PartKit* kit = render::PartKit::BuiltIn();
  if (!kit) return 1;
  // Style 7 is written to FOLDER/007.png; the loop stops at the first style that will not draw or
  // save.
  for (size_t i = 0; i < kit->Styles().size(); ++i) {
    const render::OwnedSurface picture = render::ComposeSign(kit->Styles()[i], words);
    char name[32];
    std::snprintf(name, sizeof name, "/%03zu.png", i);
    if (!picture || cairo_surface_write_to_png(picture.get(), (folder + name).c_str()) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "styles_sheet: style %zu does not draw\n", i);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // "--pictures" is checked first and needs at least three more arguments; any after WORDS are
  // ignored.
  if (argc >= 4 && std::string(argv[1]) == "--pictures") return Pictures(argv[2], argv[3]);
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: styles_sheet SHEET.jpg|SHEET.png WORDS [COLUMNS [SCALE]]\n"
                         "       styles_sheet --pictures FOLDER WORDS\n");
    return 2;
  }
  // A COLUMNS or SCALE that is not a number reads as 0, which the next line turns into status 2
  // without the usage text.
  const int columns = argc > 3 ? std::atoi(argv[3]) : 12;
  const double scale = argc > 4 ? std::atof(argv[4]) : 0.4;
  if (columns < 1 || scale <= 0 || scale > 1) return 2;
  return Sheet(argv[1], argv[2], columns, scale);
}
