#pragma once
// The child windows of a window definition's controls.

#include <windows.h>

#include "platform/window_toolkit.h"

namespace signmaker::platform::win32 {

// Creates the child window of `control` (any kind but a timer) inside `parent`, at the
// definition's position in the parent's client area, with the command identifier `id`
// and `font`. Null when it could not be created or for a timer.
HWND CreateControlWindow(const ControlDef& control, HWND parent, int id, HFONT font);

// The font of the controls that the definition gives a pixel height: `pixels` the
// character height, normal weight, the GB2312 character set and the system's default
// face for it. Null when it could not be made.
HFONT CreateCjkFont(int pixels);
// The system's message font, the program's default one.
HFONT CreateDefaultFont();

}  // namespace signmaker::platform::win32
