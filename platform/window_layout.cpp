/*
 * Converts a window definition's 96-DPI pixels into device pixels. It scales each control's edges,
 * grows tab controls by the page margins, and widens the window's inside to match. It also reports
 * controls that can never show.
 */
#include "platform/window_layout.h"

#include <algorithm>
#include <cstdint>

namespace signmaker::platform {
namespace {

// Both edges are rounded, and the width is taken as their difference. For example, x=1 and width=1
// at 144 DPI give left 2 and right 3, so the width is 1, where scaling the width alone would give
// 2.
Rect Scaled(int x, int y, int width, int height, int dpi) {
  const int left = ScaledPixels(x, dpi);
  const int top = ScaledPixels(y, dpi);
  return Rect{left, top, ScaledPixels(x + width, dpi) - left, ScaledPixels(y + height, dpi) - top};
}

}  // namespace

int ScaledPixels(int pixels, int dpi) {
  // The 64-bit product keeps pixels × dpi from overflowing int.
  const std::int64_t product = std::int64_t{pixels} * dpi;
  const std::int64_t half = DefinitionDpi / 2;
  // Integer division truncates toward zero, so a negative value is rounded on its magnitude. For
  // example, -1 at 144 DPI gives -144, then (144+48)/96 = 2, so the result is -2.
  return static_cast<int>(product >= 0 ? (product + half) / DefinitionDpi : -((-product + half) / DefinitionDpi));
}

int ScaledFontPixels(int pixels, int dpi) {
  // This truncates: 19 pixels at 120 DPI is 2280/96 = 23.75, which gives 23.
  return static_cast<int>(std::int64_t{pixels} * dpi / DefinitionDpi);
}

bool LiesOutside(const WindowDef& definition, const ControlDef& control) {
  if (control.kind == ControlKind::Timer) return false;
  int width = definition.width, height = definition.height;
  for (const ControlDef& parent : definition.controls) {
    // The comparison uses unscaled definition pixels. When several controls share the parent's
    // name, the last one wins.
    if (!control.parent.empty() && parent.name == control.parent) width = parent.width, height = parent.height;
  }
  // The right and bottom edges are exclusive, so a control starting exactly at the parent's width
  // is outside.
  return control.x >= width || control.y >= height || control.x + control.width <= 0 ||
         control.y + control.height <= 0;
}

WindowLayout LayOutWindow(const WindowDef& definition, int dpi, const PageMargins& margins) {
  WindowLayout layout;
  layout.x = ScaledPixels(definition.x, dpi);
  layout.y = ScaledPixels(definition.y, dpi);
  const Rect inside = Scaled(0, 0, definition.width, definition.height, dpi);
  int grownWidth = 0, grownHeight = 0;
  for (const ControlDef& control : definition.controls) {
    if (control.kind == ControlKind::Timer) continue;
    Rect placed = Scaled(control.x, control.y, control.width, control.height, dpi);
    if (control.kind == ControlKind::TabControl) {
      placed.width += margins.left + margins.right;
      placed.height += margins.top + margins.bottom;
      // Every tab control gets the same margins, so these maxima are the margin sums when there is
      // any tab control, and 0 when there is none.
      grownWidth = std::max(grownWidth, margins.left + margins.right);
      grownHeight = std::max(grownHeight, margins.top + margins.bottom);
    }
    layout.controls.emplace(control.name, placed);
  }
  layout.width = inside.width + grownWidth;
  layout.height = inside.height + grownHeight;
  return layout;
}

}  // namespace signmaker::platform
