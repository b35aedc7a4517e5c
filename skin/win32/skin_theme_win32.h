#pragma once
// The colours that the Windows skin engine paints with, taken from a skin file's palette.

#include <windows.h>

#include "skin/skin_file.h"

namespace signmaker::skin::win32 {

struct Theme {
  COLORREF window = RGB(0x20, 0x22, 0x25);
  COLORREF windowText = RGB(0xe8, 0xe8, 0xe8);
  COLORREF base = RGB(0x18, 0x19, 0x1c);
  COLORREF text = RGB(0xec, 0xec, 0xec);
  COLORREF buttonText = RGB(0xf2, 0xf2, 0xf2);
  COLORREF highlight = RGB(0xd9, 0x82, 0x2b);
  COLORREF highlightedText = RGB(0xff, 0xff, 0xff);
  COLORREF light = RGB(0x4a, 0x4e, 0x54);
  COLORREF midlight = RGB(0x3d, 0x40, 0x46);
  COLORREF mid = RGB(0x2c, 0x2f, 0x33);
  COLORREF dark = RGB(0x14, 0x15, 0x17);
  COLORREF disabledText = RGB(0x7c, 0x7f, 0x84);
  COLORREF disabledButton = RGB(0x2a, 0x2c, 0x30);
  bool operator==(const Theme&) const = default;
};

// The theme of `skin`: each colour from the palette entry of its role for all groups (or
// the active group), the disabled ones from the disabled group; a role the palette
// leaves out keeps the colour above.
Theme ThemeFromSkin(const SkinFile& skin);

// `from` moved towards `to` by `weight` (0: from, 256: to).
COLORREF Blend(COLORREF from, COLORREF to, int weight);

}  // namespace signmaker::skin::win32
