// The window toolkit's contract, the same for every toolkit: windows built from a
// definition and worked as a person would, through the toolkit's driver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/code_conversion.h"
#include "platform/png/png_reader.h"
#include "platform/window_toolkit.h"
#include "resources/main_window_def.h"
#include "resources/update_window_def.h"
#include "tests/maker/jpeg_writer.h"
#include "tests/maker/picture_writer.h"
#include "tests/maker/toolkit_driver.h"
#include "tests/support/status_printer.h"
#include "tests/support/temp_folder.h"

namespace signmaker::platform {

// Lets GoogleTest print a Rect in failed expectations as "(x, y) width x height" instead of as raw
// bytes.
void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ") " << rect.width << " x " << rect.height;
}

}  // namespace signmaker::platform

namespace signmaker::toolkit_test {
namespace {

using platform::Colour;
using platform::ControlDef;
using platform::ControlKind;
using platform::PlacedControl;
using platform::WindowDef;

// Gives the UTF-8 bytes of a u8 literal as a std::string, the form in which the driver reports
// shown texts and titles.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A rectangle with zero or negative width or height counts as empty, which is how a control that
// shows not at all is recognised.
bool Empty(const Rect& rect) { return rect.width <= 0 || rect.height <= 0; }

// Shifts a rectangle by an offset. It turns page-relative places into window-relative ones by
// adding the page's top left.
Rect Moved(Rect rect, int x, int y) {
  rect.x += x;
  rect.y += y;
  return rect;
}

// Twelve one-character rows, so the list holds more rows than fit and has rows for the selection
// and cell tests to index.
const std::vector<Text> SampleRows = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸", "子", "丑"};
const int SampleRowCount = static_cast<int>(SampleRows.size());

// A small window with one control of each kind, a little larger than its tab control as
// the main window is. One control lies partly beyond the page, two outside the visible
// area; the status box is locked as the main window's is.
WindowDef SampleWindow() {
  // Window (406 x 303) is 6 wider and 3 higher than the tab control (400 x 300). The layout checks
  // expect that margin to survive, growing to 9 and 5 at 144 DPI.
  WindowDef window;
  window.name = "样例";
  window.title = "样例窗口";
  window.x = 30;
  window.y = 40;
  window.width = 406;
  window.height = 303;
  // At y -16 with height 16 the check box ends exactly at the window's top edge, so it is defined
  // but shows nothing.
  ControlDef option = PlacedControl("选择框1", ControlKind::CheckBox, "", 0, -16, 120, 16, "选项");
  option.checked = true;
  window.controls.push_back(option);
  window.controls.push_back(PlacedControl("选择夹1", ControlKind::TabControl, "", 0, 0, 400, 300, "页"));
  ControlDef list = PlacedControl("列表", ControlKind::ListView, "选择夹1", 0, 0, 150, 200);
  list.columns = {{"标题", 230}, {"二", 60}};
  list.rows = SampleRows;
  list.fontPixels = 19;
  list.textColour = Colour{255, 255, 255};
  list.backColour = Colour{0, 0, 0};
  list.handCursor = true;
  window.controls.push_back(list);
  ControlDef picture = PlacedControl("图片", ControlKind::PictureBox, "选择夹1", 150, 0, 100, 100);
  picture.tabStop = false;
  window.controls.push_back(picture);
  ControlDef status = PlacedControl("状态", ControlKind::EditBox, "选择夹1", 150, 110, 100, 30, "就绪");
  status.enabled = false;
  status.centred = true;
  status.fontPixels = 19;
  status.textColour = Colour{255, 255, 255};
  status.backColour = Colour{0, 0, 0};
  window.controls.push_back(status);
  ControlDef lines = PlacedControl("多行", ControlKind::EditBox, "选择夹1", 150, 150, 120, 60, "第一");
  lines.multiLine = true;
  window.controls.push_back(lines);
  ControlDef button = PlacedControl("按钮", ControlKind::Button, "选择夹1", 280, 150, 80, 30, "按下");
  button.handCursor = true;
  window.controls.push_back(button);
  // Starts at x 380 with width 40 on a 400-wide page, so only its left 20 pixels lie on the page.
  window.controls.push_back(PlacedControl("边上", ControlKind::EditBox, "选择夹1", 380, 220, 40, 30, "半"));
  // x 500 lies past the page's 400-pixel width, so this box is wholly off the page.
  window.controls.push_back(PlacedControl("外面", ControlKind::EditBox, "选择夹1", 500, 10, 100, 30, "看不见"));
  ControlDef timer = PlacedControl("时钟", ControlKind::Timer, "", 0, 0, 0, 0);
  // A 10 ms interval lets the timer tests see several ticks quickly.
  timer.intervalMs = 10;
  window.controls.push_back(timer);
  return window;
}

// Finds a control by name so a test can change one field of the definition. The name must exist,
// since a missing one would dereference end().
ControlDef& Named(WindowDef& window, std::string_view name) {
  return *std::find_if(window.controls.begin(), window.controls.end(),
                       [name](const ControlDef& control) { return control.name == name; });
}

// A picture of one colour as a 24-bit BMP file.
Bytes BmpOf(int width, int height, const Colour& colour) {
  // Each pixel is stored as three bytes in blue, green, red order, width * height times. A 40 x 30
  // picture is 3600 bytes before WriteBmp wraps them.
  Bytes bgr;
  for (int i = 0; i < width * height; ++i) bgr.insert(bgr.end(), {colour.blue, colour.green, colour.red});
  return testing::WriteBmp(width, height, bgr);
}

// The width, height and first pixel of a PNG picture; nullopt when it is none.
struct PngSeen {
  unsigned width = 0, height = 0;
  Colour first;
};
std::optional<PngSeen> DecodePng(const Bytes& png) {
  PngSeen seen;
  std::vector<std::uint8_t> pixels;
  // The decoder asks through the callback for a buffer once it knows the size. Four bytes per
  // pixel (RGBA) are reserved, and the first three bytes of the buffer give the first pixel's
  // colour.
  const bool decoded = platform::png::DecodePngRgba(png, [&](unsigned width, unsigned height) {
    seen.width = width;
    seen.height = height;
    pixels.resize(std::size_t{width} * height * 4);
    return pixels.data();
  });
  // Fails when decoding fails, and also when the callback was never called or the picture has no
  // pixels, so the first-pixel read below never indexes an empty buffer.
  if (!decoded || pixels.empty()) return std::nullopt;
  seen.first = Colour{pixels[0], pixels[1], pixels[2]};
  return seen;
}

bool Near(const Colour& a, const Colour& b) {
  // Allows 8 per channel, because the copied picture starts as a JPEG, whose compression may shift
  // colours slightly.
  return std::abs(a.red - b.red) <= 8 && std::abs(a.green - b.green) <= 8 && std::abs(a.blue - b.blue) <= 8;
}

// Texts in the program are GBK; the driver reports UTF-8, so expected values are converted before
// comparing.
std::string Utf8(const Text& gbk) { return platform::CodeConversion::Default().GbkToUtf8(gbk); }

// A path that a driver gives as UTF-8.
std::filesystem::path PathOf(const std::string& utf8) {
  // Building the path from a u8string makes std::filesystem read the bytes as UTF-8 rather than in
  // the platform's narrow encoding, so Chinese file names compare correctly.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Thresholds that tell black background from white text in a screenshot while leaving room for
// anti-aliased edges.
bool Dark(const Colour& c) { return c.red <= 60 && c.green <= 60 && c.blue <= 60; }
bool Light(const Colour& c) { return c.red >= 190 && c.green >= 190 && c.blue >= 190; }

class WindowToolkitTest : public ::testing::Test {
 protected:
  // Each test starts with a fresh sample window that is opened but not yet shown. Tests that need
  // it visible call ShowActive themselves.
  void SetUp() override { window_ = toolkit_.OpenWindow(SampleWindow()); }
  // Destroys the window first and then lets the driver process pending events once, so nothing
  // queued for this window spills into the next test.
  void TearDown() override {
    window_.reset();
    driver_.RunUntil([] { return true; });
  }

  Window& W() { return *window_; }
  // Where the page's top left lies in the window: the list sits there.
  Rect PageOrigin() { return driver_.Place(W(), "列表"); }

  // Member order matters: driver_ is declared before toolkit_, so it is initialised first and
  // toolkit_ can be taken from it.
  ToolkitDriver& driver_ = Driver();
  platform::WindowToolkit& toolkit_ = driver_.Toolkit();
  std::unique_ptr<Window> window_;
};

// Where each control of the sample window lies: on the page relative to the page's top
// left, the others relative to the window's inside; at 100 % and at 150 %.
struct Placed {
  const char* name;
  bool onPage;
  Rect at96, at144;
};
// The 144 DPI places are the 96 DPI ones times 1.5. For example, the button at 280, 150, 80 x 30
// becomes 420, 225, 120 x 45, and the check box's -16 becomes -24.
const Placed SamplePlaces[] = {
    {"选择框1", false, {0, -16, 120, 16}, {0, -24, 180, 24}},
    {"列表", true, {0, 0, 150, 200}, {0, 0, 225, 300}},
    {"图片", true, {150, 0, 100, 100}, {225, 0, 150, 150}},
    {"状态", true, {150, 110, 100, 30}, {225, 165, 150, 45}},
    {"多行", true, {150, 150, 120, 60}, {225, 225, 180, 90}},
    {"按钮", true, {280, 150, 80, 30}, {420, 225, 120, 45}},
    {"边上", true, {380, 220, 40, 30}, {570, 330, 60, 45}},
    {"外面", true, {500, 10, 100, 30}, {750, 15, 150, 45}},
};

// Checks the sample window's layout at 100 % (`at144` false) or 150 %.
void ExpectSampleLayout(ToolkitDriver& driver, Window& window, bool at144) {
  // The list sits at the page's top left (0, 0 in the definition), so its place is taken as the
  // page's origin in the window.
  const Rect tabs = driver.Place(window, "选择夹1");
  const Rect page = driver.Place(window, "列表");
  const Rect strip = driver.TabStrip(window, "选择夹1");
  // The page keeps the tab control's defined 400 x 300, or 600 x 450 at 144 DPI, even though the
  // tab strip takes room above it.
  const int pageWidth = at144 ? 600 : 400, pageHeight = at144 ? 450 : 300;
  EXPECT_EQ(tabs.x, 0);
  EXPECT_EQ(tabs.y, 0);
  // The strip lies above the page, and the page has the tab control's defined size.
  EXPECT_GT(strip.height, 0);
  EXPECT_GE(strip.y, tabs.y);
  EXPECT_LE(strip.Bottom(), page.y);
  EXPECT_LE(page.x + pageWidth, tabs.Right());
  EXPECT_LE(page.y + pageHeight, tabs.Bottom());
  // The window keeps the room round the tab control that its definition gives it.
  const Rect inside = driver.Inside(window);
  // The window's inside must be exactly the tab control plus the defined margin. Width 406 - 400
  // gives 6 (9 at 144 DPI) and height 303 - 300 gives 3 (5 at 144 DPI).
  EXPECT_EQ(inside.width, tabs.Right() + (at144 ? 9 : 6));
  EXPECT_EQ(inside.height, tabs.Bottom() + (at144 ? 5 : 3));
  for (const Placed& control : SamplePlaces) {
    SCOPED_TRACE(control.name);
    const Rect defined = at144 ? control.at144 : control.at96;
    // Controls on the page are compared after shifting by the page origin. The check box, whose
    // parent is the window, is compared as defined.
    EXPECT_EQ(driver.Place(window, control.name), control.onPage ? Moved(defined, page.x, page.y) : defined);
  }
  // What lies on the page shows whole; what reaches beyond it shows as far as the page.
  EXPECT_EQ(driver.ShownPart(window, "按钮"), driver.Place(window, "按钮"));
  // The box at 380 + 40 is cut at the page's right edge of 400, leaving 20 wide; at 144 DPI 570 +
  // 60 is cut at 600, leaving 30.
  const Rect edge = at144 ? Rect{570, 330, 30, 45} : Rect{380, 220, 20, 30};
  EXPECT_EQ(driver.ShownPart(window, "边上"), Moved(edge, page.x, page.y));
  EXPECT_TRUE(Empty(driver.ShownPart(window, "外面")));
  EXPECT_TRUE(Empty(driver.ShownPart(window, "选择框1")));
}

TEST_F(WindowToolkitTest, LaysTheDefinitionOutWithThePageBelowItsStrip) {
  driver_.ShowActive(W());
  // The expected places are the 96 DPI ones, so the test stops if the window did not come up at
  // the definition's DPI.
  ASSERT_EQ(driver_.Dpi(W()), platform::DefinitionDpi) << "these places are those at 100 %";
  EXPECT_EQ(driver_.Title(W()), U8(u8"样例窗口"));
  EXPECT_EQ(driver_.TabTitles(W(), "选择夹1"), (std::vector<std::string>{U8(u8"页")}));
  ExpectSampleLayout(driver_, W(), false);
}

TEST_F(WindowToolkitTest, ANewDpiLaysTheWindowOutAnew) {
  driver_.ShowActive(W());
  // ChangeDpi returns false for a toolkit that scales windows on its own. In that case there is no
  // relayout of ours to check.
  if (!driver_.ChangeDpi(W(), 144)) GTEST_SKIP() << "this toolkit scales its windows by itself";
  ExpectSampleLayout(driver_, W(), true);
  // The list font is 19 pixels at 96 DPI; times 1.5 that gives 28.5, reported as 28. Column 0 goes
  // from 230 to 345.
  EXPECT_EQ(driver_.Font(W(), "列表").pixels, 28);  // 28.5, rounded down
  EXPECT_EQ(driver_.ColumnWidth(W(), "列表", 0), 345);

  // And back, as on a move to a monitor at 100 %.
  ASSERT_TRUE(driver_.ChangeDpi(W(), 96));
  ExpectSampleLayout(driver_, W(), false);
  EXPECT_EQ(driver_.Font(W(), "列表").pixels, 19);
  EXPECT_EQ(driver_.ColumnWidth(W(), "列表", 0), 230);
}

// The program's own windows: every control that their definitions put in the visible
// area shows whole, the others not at all; at 150 % too where the toolkit scales.
TEST_F(WindowToolkitTest, TheProgramsWindowsShowEveryVisibleControlWhole) {
  // Checks both of the program's real window definitions, not only the sample.
  for (const WindowDef& definition : {MainWindowDef(), UpdateWindowDef()}) {
    SCOPED_TRACE(definition.name);
    const std::unique_ptr<Window> window = toolkit_.OpenWindow(definition);
    driver_.ShowActive(*window);
    for (const int dpi : {96, 144}) {
      SCOPED_TRACE(dpi);
      // At 96 DPI there is nothing to change. At 144 DPI the check is skipped for toolkits that
      // cannot change the DPI.
      if (dpi != 96 && !driver_.ChangeDpi(*window, dpi)) continue;
      const Rect inside = driver_.Inside(*window);
      for (const ControlDef& control : definition.controls) {
        if (control.kind == ControlKind::Timer) continue;
        SCOPED_TRACE(control.name);
        // The area the definition gives the control's parent.
        int parentWidth = definition.width, parentHeight = definition.height;
        for (const ControlDef& parent : definition.controls) {
          if (parent.name == control.parent) parentWidth = parent.width, parentHeight = parent.height;
        }
        // Fully inside the parent's defined area. For example, the sample's "边上" at 380 + 40 > 400
        // is neither seen nor unseen and is not checked here.
        const bool seen = control.x >= 0 && control.y >= 0 && control.x + control.width <= parentWidth &&
                          control.y + control.height <= parentHeight;
        // Wholly outside on some side: starting past the right or bottom edge, or ending at or
        // before the left or top edge.
        const bool unseen = control.x >= parentWidth || control.y >= parentHeight ||
                            control.x + control.width <= 0 || control.y + control.height <= 0;
        const Rect shown = driver_.ShownPart(*window, control.name);
        if (seen) {
          EXPECT_EQ(shown, driver_.Place(*window, control.name));
          EXPECT_TRUE(shown.x >= 0 && shown.y >= 0 && shown.Right() <= inside.width &&
                      shown.Bottom() <= inside.height);
          // Controls on a tab page must also start below that tab control's strip, so no strip
          // covers them.
          if (!control.parent.empty()) {
            EXPECT_LE(driver_.TabStrip(*window, control.parent).Bottom(), shown.y);
          }
        }
        if (unseen) {
          EXPECT_TRUE(Empty(shown));
        }
      }
    }
    // Each window is closed explicitly before its unique_ptr is destroyed at the end of the loop
    // body.
    window->Close();
  }
}

TEST_F(WindowToolkitTest, FontsAndColoursOfTheDefinition) {
  driver_.ShowActive(W());
  // The CJK font at its pixel height where the definition gives one, else the default
  // font; every one of them shows Chinese.
  const struct {
    const char* name;
    int pixels;  // 0: the default font, whatever its height
  } fonts[] = {{"列表", 19}, {"状态", 19}, {"多行", 0}, {"按钮", 0}, {"选择夹1", 0}, {"选择框1", 0}};
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.name);
    const FontSeen seen = driver_.Font(W(), font.name);
    EXPECT_TRUE(seen.chinese);
    if (font.pixels > 0) {
      EXPECT_EQ(seen.pixels, font.pixels);
    }
  }
  // White text on black: in the list's rows (the lower half, below its header) and in
  // the locked status box.
  window_->SetText("状态", "制作完成");
  for (const char* name : {"列表", "状态"}) {
    SCOPED_TRACE(name);
    Snapshot shot = driver_.Shoot(W(), name);
    if (std::string_view(name) == "列表") {
      // Drops the top height / 2 rows of the list's snapshot. Pixels are stored row by row, so
      // this removes width * (height / 2) pixels, including the header, which is not black.
      shot.pixels.erase(shot.pixels.begin(), shot.pixels.begin() + shot.width * (shot.height / 2));
    }
    ASSERT_FALSE(shot.pixels.empty());
    // At least half of the remaining pixels must be dark (the black background), and at least 15
    // light (the white text).
    EXPECT_GE(shot.Count(Dark) * 2, static_cast<int>(shot.pixels.size()));
    EXPECT_GE(shot.Count(Light), 15);
  }
  // The button and list define handCursor; the multi-line box does not.
  EXPECT_TRUE(driver_.HandCursorOver(W(), "按钮"));
  EXPECT_TRUE(driver_.HandCursorOver(W(), "列表"));
  EXPECT_FALSE(driver_.HandCursorOver(W(), "多行"));
}

// A picture shows at its own size when it fits, scaled down when it does not, and grows
// with the window's DPI as the window's own pixels do.
TEST_F(WindowToolkitTest, PicturesFitTheAreaAndGrowWithTheDpi) {
  driver_.ShowActive(W());
  const Colour green{0, 200, 0};
  // Counts only pixels of exactly the picture's green, so scaled or blended edge pixels do not
  // count.
  const auto shownPixels = [&] {
    return driver_.Shoot(W(), "图片").Count([&](const Colour& c) {
      return c.red == green.red && c.green == green.green && c.blue == green.blue;
    });
  };
  const Bytes small = BmpOf(40, 30, green);
  EXPECT_TRUE(window_->SetPicture("图片", small).IsOk());
  EXPECT_EQ(window_->Picture("图片"), small);
  // 40 x 30 fits in the 100 x 100 box and shows pixel for pixel, 1200 green pixels.
  EXPECT_EQ(shownPixels(), 40 * 30);
  EXPECT_TRUE(window_->SetPicture("图片", BmpOf(200, 100, green)).IsOk());
  // 200 x 100 is too wide, so it is scaled by 1/2 to 100 x 50 with its aspect kept.
  EXPECT_EQ(shownPixels(), 100 * 50);
  if (driver_.ChangeDpi(W(), 144)) {
    EXPECT_TRUE(window_->SetPicture("图片", small).IsOk());
    // At 144 DPI the small picture grows by 1.5 to 60 x 45. The large one now fits a 150 x 150 box
    // and becomes 150 x 75.
    EXPECT_EQ(shownPixels(), 60 * 45);
    EXPECT_TRUE(window_->SetPicture("图片", BmpOf(200, 100, green)).IsOk());
    EXPECT_EQ(shownPixels(), 150 * 75);
  }
}

TEST_F(WindowToolkitTest, TextsGoBothWaysInTheProgramsEncoding) {
  // "外面" lies off the page, yet its text is still read from the control.
  EXPECT_EQ(window_->GetText("外面"), "看不见");
  EXPECT_EQ(window_->GetText("按钮"), "按下");
  EXPECT_EQ(window_->GetText("选择框1"), "选项");
  window_->SetText("状态", "制作完成");
  EXPECT_EQ(driver_.ShownText(W(), "状态"), U8(u8"制作完成"));
  window_->SetText("按钮", "再按");
  EXPECT_EQ(driver_.ShownText(W(), "按钮"), U8(u8"再按"));
  // Multi-line boxes give their line breaks as "\r\n".
  window_->SetText("多行", "上\r\n下");
  // The driver sees the control's own text with "\n" line breaks, while GetText gives back "\r\n"
  // as the program sets it.
  EXPECT_EQ(driver_.ShownText(W(), "多行"), U8(u8"上\n下"));
  EXPECT_EQ(window_->GetText("多行"), "上\r\n下");
}

// A character that GBK cannot hold comes as "?", and the window says which characters
// those were, so that no "?" passes for one the user typed.
TEST_F(WindowToolkitTest, CharactersGbkLacksAreNamedNotPassedOffAsQuestionMarks) {
  struct Case {
    const char* box;
    const char8_t* typed;
    Text text;
    std::u32string lost;
  };
  const Case cases[] = {
      {"多行", u8"镕a?", "镕a?", U""},
      {"多行", u8"\uD55Ca\U0001F600", "?a?", U"\uD55C\U0001F600"},
      {"边上", u8"x\U0001F600?", "x??", U"\U0001F600"},
  };
  driver_.ShowActive(W());
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.typed));
    // Clears the box before each case so the typed text is all that is compared.
    window_->SetText(c.box, "");
    driver_.Focus(W(), c.box);
    driver_.Type(W(), U8(c.typed));
    EXPECT_EQ(window_->GetText(c.box), c.text);
    EXPECT_EQ(window_->CharactersLost(c.box), c.lost);
  }
  // A control that was never typed into reports no lost characters.
  EXPECT_TRUE(window_->CharactersLost("按钮").empty());
}

TEST_F(WindowToolkitTest, UnknownNamesAndWrongKindsDoNothing) {
  // Unknown names and calls on the wrong kind of control give neutral values: empty text, false,
  // -1, 0 or no bytes.
  EXPECT_EQ(window_->GetText("没有"), "");
  EXPECT_FALSE(window_->IsChecked("按钮"));
  EXPECT_EQ(window_->AppendRow("多行"), -1);
  EXPECT_EQ(window_->RowCount("按钮"), 0);
  EXPECT_EQ(window_->Selection("没有"), -1);
  EXPECT_EQ(window_->Picture("列表"), Bytes{});
  window_->SetText("列表", "x");
  // A picture set on a button is refused with InvalidArgument rather than ignored silently.
  EXPECT_EQ(window_->SetPicture("按钮", {1, 2, 3}).Code(), platform::StatusCode::InvalidArgument);
  window_->SetCell("按钮", 0, 0, "x");
  // The list still has all its rows, so neither SetText nor SetCell on a wrong kind touched it.
  EXPECT_EQ(window_->RowCount("列表"), SampleRowCount);
}

TEST_F(WindowToolkitTest, ListCellsRowsAndSelection) {
  EXPECT_TRUE(driver_.HeaderShown(W(), "列表"));
  EXPECT_EQ(driver_.ColumnWidth(W(), "列表", 0), 230);
  EXPECT_EQ(driver_.ColumnTitle(W(), "列表", 0), U8(u8"标题"));
  driver_.ShowActive(W());
  // The two columns are 230 + 60 = 290 wide in a list 150 wide, so a sideways scroll bar must
  // appear.
  EXPECT_TRUE(driver_.ScrollsSideways(W(), "列表"));  // wider than the list

  EXPECT_EQ(window_->RowCount("列表"), SampleRowCount);
  EXPECT_EQ(window_->Selection("列表"), -1);
  EXPECT_EQ(window_->Cell("列表", 2, 0), "丙");
  struct Outside {
    int row, column;
  };
  // Row 12 is one past the last of 12 rows, and column 2 is one past the two columns; negatives
  // are also outside. Writes there are ignored and reads give "".
  for (const Outside cell : {Outside{SampleRowCount, 0}, Outside{-1, 0}, Outside{0, 2}, Outside{0, -1}}) {
    window_->SetCell("列表", cell.row, cell.column, "x");
    EXPECT_EQ(window_->Cell("列表", cell.row, cell.column), "");
  }
  window_->SetSelection("列表", 1);
  EXPECT_EQ(window_->Selection("列表"), 1);
  // A selection past the last row clears the selection instead of keeping row 1.
  window_->SetSelection("列表", 99);
  EXPECT_EQ(window_->Selection("列表"), -1);

  window_->RemoveAllRows("列表");
  EXPECT_EQ(window_->RowCount("列表"), 0);
  // AppendRow returns the new row's index, so on an empty list the first append gives 0 and the
  // second 1.
  EXPECT_EQ(window_->AppendRow("列表"), 0);
  EXPECT_EQ(window_->AppendRow("列表"), 1);
  window_->SetCell("列表", 1, 1, "50%");
  EXPECT_EQ(window_->Cell("列表", 1, 1), "50%");
  // New rows start with empty cells; only the cell that was written has text.
  EXPECT_EQ(window_->Cell("列表", 1, 0), "");
}

TEST_F(WindowToolkitTest, RowFocusIsReportedForEveryMoveOfTheUser) {
  std::vector<int> focused;
  // The handler reads the selection at the time it runs, so the recorded values are the rows the
  // user moved to.
  window_->OnRowFocused("列表", [&] { focused.push_back(window_->Selection("列表")); });
  driver_.ShowActive(W());
  driver_.Focus(W(), "列表");  // taking the focus picks no row
  EXPECT_EQ(window_->Selection("列表"), -1);
  EXPECT_TRUE(focused.empty());

  driver_.ClickRow(W(), "列表", 2);
  // Events in order: click row 2 gives 2, the repeat click gives nothing, Down gives 3, Up gives
  // 2, Up gives 1. The program's SetSelection(3) is not reported, although it does move the
  // selection.
  driver_.ClickRow(W(), "列表", 2);  // the focused row again: nothing
  driver_.PressKey(W(), Key::Down);
  driver_.PressKey(W(), Key::Up);
  driver_.PressKey(W(), Key::Up);
  window_->SetSelection("列表", 3);  // the program's own change: nothing
  // Lets any events still queued be processed before the recorded list is checked.
  driver_.RunUntil([] { return true; });
  EXPECT_EQ(focused, (std::vector<int>{2, 3, 2, 1}));
  EXPECT_EQ(window_->Selection("列表"), 3);
}

TEST_F(WindowToolkitTest, DownArrowInAListWithoutFocusedRowPicksTheFirst) {
  std::vector<int> focused;
  window_->OnRowFocused("列表", [&] { focused.push_back(window_->Selection("列表")); });
  driver_.ShowActive(W());
  driver_.Focus(W(), "列表");
  // With no focused row the first Down focuses row 0, not row 1.
  driver_.PressKey(W(), Key::Down);
  EXPECT_EQ(focused, (std::vector<int>{0}));
}

TEST_F(WindowToolkitTest, HotTrackingSelectsTheRowUnderTheMouse) {
  // Opens a changed copy of the sample definition. Assigning it to window_ destroys the fixture's
  // window, so W() refers to the new one.
  WindowDef definition = SampleWindow();
  Named(definition, "列表").hotTracking = true;
  Named(definition, "列表").fullRowSelect = true;
  window_ = toolkit_.OpenWindow(definition);
  int raised = 0;
  window_->OnRowFocused("列表", [&] { ++raised; });
  driver_.ShowActive(W());
  driver_.RestOnRow(W(), "列表", 1);
  // Hover selection may come after a delay, so the test waits for both the selection and the
  // event, then checks that the event came exactly once.
  EXPECT_TRUE(driver_.RunUntil([&] { return window_->Selection("列表") == 1 && raised > 0; }));
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(driver_.HandCursorOver(W(), "列表"));
}

// Neither the picture (no tab stop), nor the locked status box, nor the controls that
// lie outside the window, where the user would land unseen.
TEST_F(WindowToolkitTest, TabVisitsTheEnabledTabStopsThatShowInDefinitionOrder) {
  driver_.ShowActive(W());
  driver_.Focus(W(), "选择夹1");
  std::vector<Text> visited;
  for (int i = 0; i < 5; ++i) {
    visited.push_back(driver_.Focused(W()));
    driver_.PressKey(W(), Key::Tab);
  }
  // Skipped: the check box (above the visible area), the picture (tabStop false), the locked
  // status box and "外面" (off the page). After "边上" Tab wraps back to the tab control.
  EXPECT_EQ(visited, (std::vector<Text>{"选择夹1", "列表", "多行", "按钮", "边上"}));
  EXPECT_EQ(driver_.Focused(W()), "选择夹1");
}

TEST_F(WindowToolkitTest, MousePressRunsTheHandlerThenFocusesTheBox) {
  int rightPresses = 0;
  // The left-press handler clears the box, and the press then focuses it, so the typing below
  // yields exactly "AB".
  window_->OnMousePressed("多行", MouseButton::Left, [&] { window_->SetText("多行", ""); });
  window_->OnMousePressed("多行", MouseButton::Right, [&] { ++rightPresses; });
  driver_.ShowActive(W());
  driver_.Press(W(), "多行", MouseButton::Left);
  EXPECT_EQ(driver_.Focused(W()), "多行");
  driver_.Type(W(), "AB");
  EXPECT_EQ(window_->GetText("多行"), "AB");
  // The right button has its own handler; it counts and leaves the text alone.
  driver_.Press(W(), "多行", MouseButton::Right);
  EXPECT_EQ(rightPresses, 1);
  EXPECT_EQ(window_->GetText("多行"), "AB");
}

TEST_F(WindowToolkitTest, TheLockedBoxTakesNeitherTheFocusNorTyping) {
  int presses = 0;
  window_->OnMousePressed("状态", MouseButton::Left, [&] { ++presses; });
  driver_.ShowActive(W());
  driver_.Focus(W(), "多行");
  // Neither a click nor a right press on the disabled box moves the focus from "多行", and its
  // left-press handler never runs.
  driver_.Click(W(), "状态");
  driver_.Press(W(), "状态", MouseButton::Right);
  EXPECT_EQ(driver_.Focused(W()), "多行");
  // Typing goes to the still-focused "多行", so the status box keeps "就绪".
  driver_.Type(W(), "x");
  EXPECT_EQ(window_->GetText("状态"), "就绪");
  EXPECT_EQ(presses, 0);
  // The program still writes it.
  window_->SetText("状态", "制作完成");
  EXPECT_EQ(driver_.ShownText(W(), "状态"), U8(u8"制作完成"));
}

TEST_F(WindowToolkitTest, ClickedHandlersAndTheirReplacement) {
  std::vector<std::string> clicks;
  window_->OnClicked("按钮", [&] { clicks.push_back("first"); });
  // Registering a second handler for the same control replaces the first, so only "second" is
  // recorded.
  window_->OnClicked("按钮", [&] { clicks.push_back("second"); });
  window_->OnClicked("选择框1", [&] { clicks.push_back("option"); });
  driver_.ShowActive(W());
  driver_.Click(W(), "按钮");
  driver_.Click(W(), "选择框1");
  EXPECT_EQ(clicks, (std::vector<std::string>{"second", "option"}));
  // The check box starts checked, so one click unchecks it.
  EXPECT_FALSE(window_->IsChecked("选择框1"));
}

// A person sees which control has the focus: every control that Tab visits looks
// otherwise with the focus than without it.
TEST_F(WindowToolkitTest, TheFocusShowsOnEveryTabStop) {
  driver_.ShowActive(W());
  for (const char* name : {"选择夹1", "列表", "多行", "按钮", "边上"}) {
    SCOPED_TRACE(name);
    // To get a snapshot without the focus, the focus is first put on the button, or on "多行" when
    // the button itself is being measured.
    driver_.Focus(W(), std::string_view(name) == "按钮" ? "多行" : "按钮");
    const Snapshot without = driver_.Shoot(W(), name);
    driver_.Focus(W(), name);
    const Snapshot with = driver_.Shoot(W(), name);
    ASSERT_EQ(with.pixels.size(), without.pixels.size());
    int changed = 0;
    for (std::size_t i = 0; i < with.pixels.size(); ++i) {
      const Colour& a = with.pixels[i];
      const Colour& b = without.pixels[i];
      // A pixel counts as changed when its red, green and blue differences sum to at least 60; at
      // least 20 such pixels must differ.
      changed += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) >= 60 ? 1 : 0;
    }
    EXPECT_GE(changed, 20);
  }
}

TEST_F(WindowToolkitTest, ReturnAndSpacePressTheFocusedButton) {
  int clicks = 0;
  window_->OnClicked("按钮", [&] { ++clicks; });
  driver_.ShowActive(W());
  driver_.Focus(W(), "按钮");
  driver_.PressKey(W(), Key::Return);
  EXPECT_EQ(clicks, 1);
  driver_.PressKey(W(), Key::Space);
  EXPECT_EQ(clicks, 2);
}

TEST_F(WindowToolkitTest, ShortcutsReachTheWindowWhicheverControlHasTheFocus) {
  std::vector<std::string> raised;
  const struct {
    platform::Shortcut shortcut;
    const char* name;
  } shortcuts[] = {{platform::Shortcut::Escape, "Escape"},
                   {platform::Shortcut::CtrlReturn, "Ctrl+Return"},
                   {platform::Shortcut::CtrlS, "Ctrl+S"},
                   {platform::Shortcut::CtrlC, "Ctrl+C"}};
  for (const auto& each : shortcuts) {
    // Each handler records the shortcut's text, so the cases can compare which shortcuts reached
    // the window.
    window_->OnShortcut(each.shortcut, [&raised, name = each.name] { raised.emplace_back(name); });
  }
  driver_.ShowActive(W());
  const struct {
    const char* focus;
    Key key;
    bool control;
    std::vector<std::string> raised;
  } cases[] = {
      {"列表", Key::Escape, false, {"Escape"}},
      {"多行", Key::Return, true, {"Ctrl+Return"}},
      {"按钮", Key::S, true, {"Ctrl+S"}},
      {"列表", Key::C, true, {"Ctrl+C"}},
      {"按钮", Key::C, true, {"Ctrl+C"}},
      // An edit box copies its own selection.
      {"多行", Key::C, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(static_cast<int>(c.key)));
    driver_.Focus(W(), c.focus);
    raised.clear();
    if (c.control) {
      driver_.PressCtrlKey(W(), c.key);
    } else {
      driver_.PressKey(W(), c.key);
    }
    EXPECT_EQ(raised, c.raised);
  }
  // Ctrl+Return went to the window alone; Return itself still breaks a line.
  EXPECT_EQ(window_->GetText("多行"), "第一");
  driver_.Focus(W(), "多行");
  driver_.PressKey(W(), Key::Return);
  EXPECT_NE(window_->GetText("多行").find("\r\n"), Text::npos);
}

TEST_F(WindowToolkitTest, ADisabledControlTakesNoInputAndPassesTheFocusOn) {
  int clicks = 0;
  window_->OnClicked("按钮", [&] { ++clicks; });
  driver_.ShowActive(W());
  driver_.Focus(W(), "按钮");
  window_->SetEnabled("按钮", false);
  window_->SetEnabled("列表", false);
  EXPECT_FALSE(driver_.TakesInputAt(W(), "按钮"));
  // Disabling the focused button moves the focus to the next tab stop, "边上".
  EXPECT_EQ(driver_.Focused(W()), "边上");
  driver_.Click(W(), "按钮");
  driver_.ClickRow(W(), "列表", 2);
  EXPECT_EQ(clicks, 0);
  // The disabled list took no row click, so it still has no selection.
  EXPECT_EQ(window_->Selection("列表"), -1);
  // The program still writes it.
  window_->SetText("按钮", "等一等");
  EXPECT_EQ(driver_.ShownText(W(), "按钮"), U8(u8"等一等"));

  window_->SetEnabled("按钮", true);
  window_->SetEnabled("列表", true);
  driver_.Click(W(), "按钮");
  driver_.ClickRow(W(), "列表", 2);
  EXPECT_EQ(clicks, 1);
  // Once both controls are enabled again the same click and row click take effect.
  EXPECT_EQ(window_->Selection("列表"), 2);
}

TEST_F(WindowToolkitTest, ABusyWindowShowsTheBusyPointerOverEveryControl) {
  driver_.ShowActive(W());
  window_->SetBusy(true);
  for (const char* name : {"列表", "按钮", "图片", "多行", "状态"}) {
    SCOPED_TRACE(name);
    // The busy pointer covers every control, including the disabled status box and the picture.
    EXPECT_TRUE(driver_.BusyCursorOver(W(), name));
  }
  window_->SetBusy(false);
  EXPECT_FALSE(driver_.BusyCursorOver(W(), "按钮"));
  // After busy ends, the button's own hand cursor shows again.
  EXPECT_TRUE(driver_.HandCursorOver(W(), "按钮"));
}

// What a screen reader reads: the name the definition gives, else the control's text.
TEST_F(WindowToolkitTest, EveryControlOfTheProgramsWindowsHasAnAccessibleName) {
  for (const WindowDef& definition : {MainWindowDef(), UpdateWindowDef()}) {
    SCOPED_TRACE(definition.name);
    const std::unique_ptr<Window> window = toolkit_.OpenWindow(definition);
    driver_.ShowActive(*window);
    for (const ControlDef& control : definition.controls) {
      if (control.kind == ControlKind::Timer) continue;
      SCOPED_TRACE(control.name);
      // The name is worked out from the definition in GBK and converted to UTF-8. It must be
      // non-empty and exactly what the driver reads.
      const std::string expected = Utf8(platform::AccessibleNameOf(control));
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(driver_.AccessibleName(*window, control.name), expected);
    }
    window->Close();
  }
}

TEST_F(WindowToolkitTest, TheContextMenuRunsTheChosenItemOnly) {
  std::vector<int> chosen;
  window_->SetContextMenu("图片", {{"复制图片", [&] { chosen.push_back(0); }}, {"另存为…", [&] { chosen.push_back(1); }}});
  driver_.ShowActive(W());
  const std::vector<std::string> texts = {U8(u8"复制图片"), U8(u8"另存为…")};
  // Each call returns the menu's item texts. Choosing -1 dismisses the menu without running an
  // item, so the calls with 1, -1 and 0 record 1 and then 0.
  EXPECT_EQ(driver_.ChooseFromContextMenu(W(), "图片", 1), texts);
  EXPECT_EQ(driver_.ChooseFromContextMenu(W(), "图片", -1), texts);
  EXPECT_EQ(driver_.ChooseFromContextMenu(W(), "图片", 0), texts);
  EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
  // A menu of no items is none.
  window_->SetContextMenu("图片", {});
  // With no items no menu opens, so the driver sees no texts.
  EXPECT_TRUE(driver_.ChooseFromContextMenu(W(), "图片", 0).empty());
}

TEST_F(WindowToolkitTest, ACopiedPictureIsOnTheClipboardAsAnImage) {
  const Colour orange{230, 120, 20};
  const Bytes jpeg = testing::WriteJpeg(40, 30, {orange.red, orange.green, orange.blue});
  // The JPEG is put on the clipboard as a PNG and a bitmap of the same 40 x 30 size. The original
  // bytes are checked only where the driver can read them back.
  ASSERT_TRUE(toolkit_.CopyPicture(jpeg).IsOk());
  const ClipboardSeen seen = driver_.Clipboard();
  const std::optional<PngSeen> png = DecodePng(seen.png);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 40u);
  EXPECT_EQ(png->height, 30u);
  EXPECT_TRUE(Near(png->first, orange));
  EXPECT_EQ(seen.bitmapWidth, 40);
  EXPECT_EQ(seen.bitmapHeight, 30);
  if (driver_.ClipboardKeepsTheBytes()) {
    EXPECT_EQ(seen.jpeg, jpeg);
  }

  // Bytes that are no picture leave the clipboard as it was.
  EXPECT_EQ(toolkit_.CopyPicture(BytesFromText("<html>")).Code(), platform::StatusCode::NotPicture);
  // The failed copy returns NotPicture, and the earlier PNG is still on the clipboard.
  EXPECT_EQ(driver_.Clipboard().png, seen.png);
}

TEST_F(WindowToolkitTest, TheSaveDialogGivesTheChosenFileAndAsksBeforeReplacingOne) {
  testing::TempFolder folder;
  driver_.ShowActive(W());
  const platform::Path chosenFile = testing::At(folder.Path() / PathOf(U8(u8"牌子.jpg")));
  // The dialog is answered by typing the full path in UTF-8, converted from the path's GBK form.
  const std::string typed = Utf8(chosenFile.ToGbk());
  struct Case {
    const char* name;
    bool exists, replace;
    bool chosen, asked;
  };
  // Cases: for a new file nobody is asked; for an existing file the replace question is asked, and
  // answering no means nothing is chosen.
  const Case cases[] = {
      {"a new file", false, true, true, false},
      {"a file there, replaced", true, true, true, true},
      {"a file there, kept", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file(chosenFile.Native());
    // Each case starts from a known state: the file is removed, and written anew when the case
    // needs it to exist.
    std::filesystem::remove(file);
    if (c.exists) std::ofstream(file) << "old";
    SaveDialogSeen seen;
    // Posted before ChooseSaveFile because the dialog is modal. The posted task runs inside the
    // dialog's own event loop and answers it.
    toolkit_.PostToWindowThread([&] { driver_.AnswerSaveDialog(typed, c.replace, &seen); });
    platform::Path chosen;
    const bool answered = W().ChooseSaveFile("另存为", folder.File(""), "样例.jpg", &chosen);
    // Processes whatever remains queued after the dialog closes before checking what was seen.
    driver_.RunUntil([] { return true; });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, U8(u8"另存为"));
    EXPECT_EQ(seen.name, U8(u8"样例.jpg"));
    EXPECT_EQ(PathOf(seen.folder), folder.Path());
    EXPECT_EQ(seen.askedToReplace, c.asked);
    EXPECT_EQ(answered, c.chosen);
    if (c.chosen) {
      EXPECT_EQ(chosen, chosenFile) << Utf8(chosen.ToGbk());
    }
  }
}

TEST_F(WindowToolkitTest, DraggingOutOfAControlOffersItsFile) {
  const Bytes picture = BmpOf(8, 6, Colour{10, 20, 30});
  platform::DraggedFile file{"样例.bmp", picture};
  window_->OnDragOut("图片", [&] { return file; });
  driver_.ShowActive(W());
  const std::string offered = driver_.DragOut(W(), "图片");
  ASSERT_FALSE(offered.empty());
  // The offered file keeps the given name and holds exactly the picture's bytes.
  EXPECT_EQ(PathOf(offered).filename(), PathOf(U8(u8"样例.bmp"))) << offered;
  const std::string written = testing::ReadAll(PathOf(offered));
  EXPECT_EQ(Bytes(written.begin(), written.end()), picture);

  // Nothing to drag, and a name that would leave the drag folder.
  for (const platform::DraggedFile& nothing : {platform::DraggedFile{"样例.bmp", {}},
                                              platform::DraggedFile{"../样例.bmp", picture}}) {
    SCOPED_TRACE(nothing.name);
    file = nothing;
    EXPECT_EQ(driver_.DragOut(W(), "图片"), "");
  }
}

TEST_F(WindowToolkitTest, CreatedRunsOnceBeforeTheWindowShowsAndTimersRunUntilClosed) {
  int created = 0;
  window_->OnCreated([&] {
    ++created;
    // The handler runs before the window is shown, so the driver must not yet see it.
    EXPECT_FALSE(driver_.IsShown(W()));
  });
  int ticks = 0;
  window_->OnTimer("时钟", [&] { ++ticks; });
  window_->Show();
  // Showing twice still runs the created handler only once.
  window_->Show();
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(driver_.IsShown(W()));
  EXPECT_TRUE(driver_.RunUntil([&] { return ticks >= 2; }));
  window_->Close();
  EXPECT_FALSE(driver_.IsShown(W()));

  // A second window's timer of the same interval ticks on while the closed one's does not.
  const int ticksWhenClosed = ticks;
  // A second sample window with the same 10 ms timer proves timers are still running while the
  // closed window's count stays fixed.
  const std::unique_ptr<Window> witness = toolkit_.OpenWindow(SampleWindow());
  int witnessTicks = 0;
  witness->OnTimer("时钟", [&] { ++witnessTicks; });
  witness->Show();
  EXPECT_TRUE(driver_.RunUntil([&] { return witnessTicks >= 5; }));
  EXPECT_EQ(ticks, ticksWhenClosed);
  witness->Close();
}

TEST_F(WindowToolkitTest, RunModalHoldsTheProgramsOtherWindowsUntilClosed) {
  WindowDef otherDefinition = SampleWindow();
  otherDefinition.title = "另一个";
  const std::unique_ptr<Window> other = toolkit_.OpenWindow(otherDefinition);
  driver_.ShowActive(*other);
  bool sawModal = false;
  window_->OnCreated([&] {
    // RunModal does not return until the window closes, so the check and the close are posted from
    // the created handler and run inside the modal loop.
    toolkit_.PostToWindowThread([&] {
      sawModal = driver_.IsShown(W()) && driver_.TakesInput(W()) && !driver_.TakesInput(*other);
      window_->Close();
    });
  });
  window_->RunModal();
  EXPECT_TRUE(sawModal);
  EXPECT_FALSE(driver_.IsShown(W()));
  // After the modal window closes, the other window takes input again.
  EXPECT_TRUE(driver_.TakesInput(*other));
  other->Close();
}

TEST_F(WindowToolkitTest, MessageBoxHasOnlyOkNoIconNoOwnerAndHoldsTheProgram) {
  driver_.ShowActive(W());
  bool held = false;
  MessageBoxSeen seen;
  // ShowMessageBox blocks, so the check and the closing are posted first and run inside the
  // message box's loop.
  toolkit_.PostToWindowThread([&] {
    held = !driver_.TakesInput(W());
    seen = driver_.SeeAndCloseMessageBox();
  });
  toolkit_.ShowMessageBox("请输入正确内容", "信息：");
  EXPECT_EQ(seen.caption, U8(u8"信息："));
  EXPECT_EQ(seen.text, U8(u8"请输入正确内容"));
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_TRUE(seen.ok);
  EXPECT_FALSE(seen.icon);
  EXPECT_FALSE(seen.owned);
  EXPECT_TRUE(held);
  EXPECT_TRUE(driver_.TakesInput(W()));
}

TEST_F(WindowToolkitTest, PostedTasksRunOnTheWindowThreadInOrder) {
  std::vector<int> ran;
  const auto windowThread = std::this_thread::get_id();
  bool otherThread = false;
  // Posts 200 tasks from another thread. Each records its index and whether it ran on a thread
  // other than the test thread, which pumps the window events.
  std::thread poster([&] {
    for (int i = 0; i < 200; ++i) {
      toolkit_.PostToWindowThread([&, i] {
        otherThread |= std::this_thread::get_id() != windowThread;
        ran.push_back(i);
      });
    }
  });
  poster.join();  // returned without the window thread running a single task
  EXPECT_TRUE(ran.empty());
  // The queue is processed only when the test thread runs events. All 200 must then have run in
  // posting order, with none on the posting thread.
  EXPECT_TRUE(driver_.RunUntil([&] { return ran.size() == 200; }));
  std::vector<int> expected(200);
  for (int i = 0; i < 200; ++i) expected[i] = i;
  EXPECT_EQ(ran, expected);
  EXPECT_FALSE(otherThread);
}

TEST_F(WindowToolkitTest, MessageLoopEndsWhenTheShownWindowCloses) {
  // With no window shown the loop returns 0 at once. With a shown window it returns 0 once the
  // posted Close has run.
  EXPECT_EQ(toolkit_.RunMessageLoop(), 0);  // nothing shown: returns at once
  window_->Show();
  toolkit_.PostToWindowThread([&] { window_->Close(); });
  EXPECT_EQ(toolkit_.RunMessageLoop(), 0);
}

}  // namespace
}  // namespace signmaker::toolkit_test
