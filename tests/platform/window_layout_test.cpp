// The layout of a window definition at a DPI, which both window toolkits place their
// windows from.

#include <gtest/gtest.h>

#include <ostream>

#include "platform/window_layout.h"

namespace signmaker::platform {

void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ") " << rect.width << " x " << rect.height;
}

namespace {

TEST(ScaledPixels, RoundsToTheNearestPixelWithHalvesAwayFromZero) {
  const struct {
    int pixels, dpi, scaled;
  } cases[] = {
      {19, 96, 19},  {19, 144, 29},   {1, 144, 2},    {-1, 144, -2},      {-16, 144, -24}, {0, 144, 0},
      {3, 120, 4},   {-3, 120, -4},   {646, 120, 808}, {-688, 144, -1032}, {579, 168, 1013}, {2, 72, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaledPixels(c.pixels, c.dpi), c.scaled) << c.pixels << " at " << c.dpi;
  }
}

// The status box's longest text, ten characters of its 19-pixel font, fills its 192
// pixels at 96 DPI; at every other DPI the font and the box grow apart by their rounding,
// and the text must still fit.
TEST(ScaledFontPixels, KeepAFullBoxsTextInsideTheScaledBox) {
  constexpr int left = 208, width = 192, characters = 10, font = 19;
  for (const int dpi : {96, 108, 120, 144, 168, 192, 216, 240, 288}) {
    const int box = ScaledPixels(left + width, dpi) - ScaledPixels(left, dpi);
    EXPECT_LE(characters * ScaledFontPixels(font, dpi), box) << "at " << dpi;
  }
  EXPECT_EQ(ScaledFontPixels(font, 96), 19);
  EXPECT_EQ(ScaledFontPixels(font, 192), 38);
}

TEST(LayOutWindow, ScalesEachEdgeAndGrowsTheTabControlAndTheWindowByItsMargins) {
  WindowDef window;
  window.x = 10;
  window.y = 20;
  window.width = 100;
  window.height = 50;
  window.controls = {PlacedControl("上", ControlKind::CheckBox, "", -5, -5, 10, 10),
                     PlacedControl("页", ControlKind::TabControl, "", 0, 0, 80, 40),
                     PlacedControl("左", ControlKind::ListView, "页", 0, 0, 30, 20),
                     PlacedControl("右", ControlKind::PictureBox, "页", 30, 0, 50, 20),
                     PlacedControl("时", ControlKind::Timer, "", 0, 0, 0, 0)};
  const WindowLayout layout = LayOutWindow(window, 120, PageMargins{1, 10, 2, 3});
  EXPECT_EQ(layout.x, 13);
  EXPECT_EQ(layout.y, 25);
  // 125 x 63 at 120 DPI, and as much more as the tab control grew.
  EXPECT_EQ(layout.width, 128);
  EXPECT_EQ(layout.height, 76);
  const struct {
    const char* name;
    Rect placed;
  } cases[] = {
      {"上", {-6, -6, 12, 12}},
      {"页", {0, 0, 103, 63}},
      // Neighbours on the page share their edge at 38, which a scaled width would miss.
      {"左", {0, 0, 38, 25}},
      {"右", {38, 0, 62, 25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(layout.controls.count(c.name), 1u);
    EXPECT_EQ(layout.controls.at(c.name), c.placed);
  }
  EXPECT_EQ(layout.controls.count("时"), 0u);
}

TEST(LayOutWindow, AWindowWithoutTabControlKeepsItsScaledSize) {
  WindowDef window;
  window.width = 692;
  window.height = 74;
  window.controls = {PlacedControl("列", ControlKind::ListView, "", 0, 0, 608, 64)};
  const WindowLayout layout = LayOutWindow(window, 144, PageMargins{0, 22, 0, 0});
  EXPECT_EQ(layout.width, 1038);
  EXPECT_EQ(layout.height, 111);
  EXPECT_EQ(layout.controls.at("列"), (Rect{0, 0, 912, 96}));
}

}  // namespace
}  // namespace signmaker::platform
