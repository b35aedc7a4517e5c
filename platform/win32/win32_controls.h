#pragma once
// The child windows of a window definition's controls.

#include <windows.h>

#include "platform/window_toolkit.h"

namespace signmaker::platform::win32 {

// Creates the child window of `control` (any kind but a timer) inside `parent`, at the
// definition's position in the parent's client area, with the command identifier `id`
// and `font`. Null when it could not be created or for a timer.
HWND CreateControlWindow(const ControlDef& control, HWND parent, int id, HFONT font);

// The definition's font of 19 pixels: a character height, normal weight, GB2312 character
// set, the system's default face. Null when it could not be made.
HFONT CreateLargeFont(int pixels);
// The system's message font, the program's default one.
HFONT CreateDefaultFont();

}  // namespace signmaker::platform::win32
