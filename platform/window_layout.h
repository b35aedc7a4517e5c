#pragma once
// Where a window definition's controls go: the definition's pixels at the window's DPI,
// each tab control grown round its page. Both window toolkits place their windows from
// this, so that they show the same layout.

#include <map>
#include <string_view>

#include "platform/window_toolkit.h"

namespace signmaker::platform {

// The definitions' pixels are those of a display at this DPI (a scale of 100 %).
inline constexpr int DefinitionDpi = 96;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool operator==(const Rect&) const = default;
};

// The room a tab control takes round its page, its strip and its frame, in device pixels.
struct PageMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// `pixels` of a definition at `dpi`: pixels × dpi / 96, rounded to the nearest whole
// pixel, halves away from zero.
int ScaledPixels(int pixels, int dpi);

// A font's pixel height `pixels` of a definition at `dpi`: pixels × dpi / 96 rounded
// down, so that a text that fills a control at 96 DPI (ten 19-pixel characters in the
// 192 pixels of the status box) still fits that control at any other DPI, where the
// control's edges are rounded to the nearest pixel.
int ScaledFontPixels(int pixels, int dpi);

// True when `control` of `definition` lies wholly outside the area that its parent gives
// it (the page of its tab control, or the window's inside), so that no part of it ever
// shows. Timers lie nowhere and are never outside.
bool LiesOutside(const WindowDef& definition, const ControlDef& control);

struct WindowLayout {
  int x = 0, y = 0;           // the frame's top left on the screen
  int width = 0, height = 0;  // the window's inside
  // Every control but the timers, by name. The controls of a tab control's page lie
  // relative to the page's top left, the others relative to the window's inside.
  std::map<Text, Rect, std::less<>> controls;
};

// Lays `definition` out at `dpi`, with `margins` round the page of every tab control.
// Each edge is scaled on its own (not each size), so that neighbours stay neighbours.
// A tab control's page gets the control's defined size, so that the strip covers none
// of its controls: the tab control grows by the margins, and the window's inside by as
// much as its tab controls grew.
WindowLayout LayOutWindow(const WindowDef& definition, int dpi, const PageMargins& margins);

}  // namespace signmaker::platform
