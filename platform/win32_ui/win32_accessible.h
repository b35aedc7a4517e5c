#pragma once
// The names that screen readers read for the controls of the program's windows: each
// control answers the system's question for its accessible object (WM_GETOBJECT) with
// the system's own object for it, named as the window definition names it.

#include <windows.h>

#include <string>

namespace signmaker::platform::win32 {

// The answer to WM_GETOBJECT (`wParam`, `lParam`) of the control `window` whose
// accessible name is `name`: the system's accessible object of the control's client
// area with that name, everything else as the system has it. Zero for any other object
// asked for, or when the object cannot be made: the control then answers as it would.
LRESULT AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam, const std::wstring& name);

}  // namespace signmaker::platform::win32
