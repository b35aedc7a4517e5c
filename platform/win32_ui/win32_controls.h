#pragma once
// The child windows of a window definition's controls.

#include <windows.h>

#include "platform/window_toolkit.h"

namespace signmaker::platform::win32 {

// Creates the child window of `control` (any kind but a timer) inside `parent`, with
// the command identifier `id`, at the definition's position in the parent's client
// area until the window places it. Null when it could not be created or for a timer.
//
// An edit box that is not enabled is read-only and no tab stop instead of disabled: a
// disabled edit box shows its text grey whatever colours it is given. The window keeps
// the focus and the mouse from it (IsLockedEdit).
HWND CreateControlWindow(const ControlDef& control, HWND parent, int id);

// True for an edit box that the user can neither edit nor give the focus.
bool IsLockedEdit(const ControlDef& control);

// The font of the controls that the definition gives a pixel height: `pixels` the
// character height, normal weight, the GB2312 character set and the system's default
// face for it. Null when it could not be made.
HFONT CreateCjkFont(int pixels);

}  // namespace signmaker::platform::win32
