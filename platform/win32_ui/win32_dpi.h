#pragma once
// The DPI of a window and the system's measures at a DPI. The program is aware of each
// monitor's DPI (its manifest says so) and lays its windows out for it. The functions
// for that came with later versions of Windows; on an older system each falls back to
// the system's one DPI.

#include <windows.h>

namespace signmaker::platform::win32 {

// The DPI of the monitor that `window` is on, as the window sees it (96 for a window
// of a program that is not aware of DPI). The system's DPI when the system cannot tell
// it per window.
int WindowDpi(HWND window);

// The outer size of a window whose inside is `width` × `height` at `dpi`, with the
// frame of `style` and `extendedStyle` (no menu).
SIZE OuterSize(int width, int height, DWORD style, DWORD extendedStyle, int dpi);

// The system's message font at `dpi`, in the GB2312 character set, as the default
// font of a Chinese system is, so that Chinese texts show in it whatever fonts the
// system links. Null when it could not be made.
HFONT CreateDefaultFont(int dpi);

}  // namespace signmaker::platform::win32
