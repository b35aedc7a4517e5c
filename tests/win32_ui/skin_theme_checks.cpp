// Checks of the Windows skin engine's theme, taken from a skin file's palette, as a plain
// program: prints each case and exits 0 when all held. Run under Wine or on Windows.

#include <cstdio>
#include <string>
#include <vector>

#include "skin/win32/skin_theme_win32.h"

namespace {

using namespace signmaker::skin;
using win32::Theme;

// Number of checks that did not hold; main turns it into the exit code.
int failures = 0;

void Check(bool held, const std::string& what) {
  std::printf("%s %s\n", held ? "ok  " : "FAIL", what.c_str());
  if (!held) ++failures;
}

// Builds a skin holding only the given palette, so any other colour in the theme comes from the
// defaults.
Theme ThemeOf(std::vector<PaletteEntry> palette) {
  SkinFile skin;
  skin.palette = std::move(palette);
  return win32::ThemeFromSkin(skin);
}

// Green and blue are zero, so the red value alone tells which entry supplied a colour.
PaletteEntry Entry(PaletteGroup group, PaletteRole role, std::uint8_t red) {
  return {group, role, red, 0, 0, 255};
}

}  // namespace

int main() {
  // A default-constructed theme provides the expected colours for roles the palette does not set.
  const Theme standard;
  const struct {
    const char* name;
    std::vector<PaletteEntry> palette;
    // Pointer to the Theme field that a case reads, so one loop can check different roles.
    COLORREF Theme::*colour;
    COLORREF expected;
  } cases[] = {
      {"an entry for all groups colours the window",
       {Entry(PaletteGroup::All, PaletteRole::Window, 1)},
       &Theme::window,
       RGB(1, 0, 0)},
      {"an active entry counts as well",
       {Entry(PaletteGroup::Active, PaletteRole::Highlight, 2)},
       &Theme::highlight,
       RGB(2, 0, 0)},
      {"a disabled entry does not colour enabled text",
       {Entry(PaletteGroup::All, PaletteRole::WindowText, 3),
        Entry(PaletteGroup::Disabled, PaletteRole::WindowText, 4)},
       &Theme::windowText,
       RGB(3, 0, 0)},
      {"disabled text takes the disabled entry",
       {Entry(PaletteGroup::All, PaletteRole::WindowText, 3),
        Entry(PaletteGroup::Disabled, PaletteRole::WindowText, 4)},
       &Theme::disabledText,
       RGB(4, 0, 0)},
      {"disabled text falls back on the entry for all groups",
       {Entry(PaletteGroup::All, PaletteRole::WindowText, 5)},
       &Theme::disabledText,
       RGB(5, 0, 0)},
      {"an inactive entry colours nothing",
       {Entry(PaletteGroup::Inactive, PaletteRole::Window, 6)},
       &Theme::window,
       standard.window},
      {"the later of two entries wins",
       {Entry(PaletteGroup::All, PaletteRole::Base, 7), Entry(PaletteGroup::All, PaletteRole::Base, 8)},
       &Theme::base,
       RGB(8, 0, 0)},
      {"a role the palette leaves out keeps its standard colour",
       {Entry(PaletteGroup::All, PaletteRole::Window, 9)},
       &Theme::highlight,
       standard.highlight},
  };
  for (const auto& item : cases) {
    // Builds a fresh theme for each case, so no entry carries over from one case to the next.
    const COLORREF got = ThemeOf(item.palette).*item.colour;
    Check(got == item.expected, item.name);
  }

  std::printf("%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
