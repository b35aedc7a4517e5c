/*
 * Turns a decoded skin's palette into a Theme of Win32 colours, and mixes two colours by weight.
 * ThemeFromSkin takes most fields from the Active group and two from the Disabled group. A role
 * the palette lacks leaves that Theme field at its initial value, and alpha is dropped.
 */
#include "skin/win32/skin_theme_win32.h"

namespace signmaker::skin::win32 {
namespace {

// The colour of `role` in `group` (with entries for all groups counting too), later
// entries winning; null when the palette has none.
const PaletteEntry* Lookup(const SkinFile& skin, PaletteGroup group, PaletteRole role) {
  const PaletteEntry* found = nullptr;
  for (const PaletteEntry& entry : skin.palette) {
    // Scanning to the end makes the last match win, so an All entry after an Active one for the
    // same role overrides it.
    if (entry.role == role && (entry.group == group || entry.group == PaletteGroup::All)) found = &entry;
  }
  return found;
}

void Take(const SkinFile& skin, PaletteGroup group, PaletteRole role, COLORREF& colour) {
  if (const PaletteEntry* entry = Lookup(skin, group, role))
    colour = RGB(entry->red, entry->green, entry->blue);
}

}  // namespace

Theme ThemeFromSkin(const SkinFile& skin) {
  Theme theme;
  const auto active = PaletteGroup::Active;
  Take(skin, active, PaletteRole::Window, theme.window);
  Take(skin, active, PaletteRole::WindowText, theme.windowText);
  Take(skin, active, PaletteRole::Base, theme.base);
  Take(skin, active, PaletteRole::Text, theme.text);
  Take(skin, active, PaletteRole::ButtonText, theme.buttonText);
  Take(skin, active, PaletteRole::Highlight, theme.highlight);
  Take(skin, active, PaletteRole::HighlightedText, theme.highlightedText);
  Take(skin, active, PaletteRole::Light, theme.light);
  Take(skin, active, PaletteRole::Midlight, theme.midlight);
  Take(skin, active, PaletteRole::Mid, theme.mid);
  Take(skin, active, PaletteRole::Dark, theme.dark);
  Take(skin, PaletteGroup::Disabled, PaletteRole::WindowText, theme.disabledText);
  Take(skin, PaletteGroup::Disabled, PaletteRole::Button, theme.disabledButton);
  return theme;
}

COLORREF Blend(COLORREF from, COLORREF to, int weight) {
  // weight counts 256ths of the way from from to to: 0 gives from, 256 gives to, and 64 between 0
  // and 200 gives 0 + 200 * 64 / 256 = 50.
  auto mix = [weight](int a, int b) { return a + (b - a) * weight / 256; };
  return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
             mix(GetBValue(from), GetBValue(to)));
}

}  // namespace signmaker::skin::win32
