#pragma once
// Gives the windows of the calling thread the theme's look: those that exist now, and
// those created on the thread later. The windows keep working as before; only their
// painting changes.

#include "skin/win32/skin_theme_win32.h"

namespace signmaker::skin::win32 {

// Applies `theme` to the calling thread's windows. A later call replaces the theme.
// False when the windows created later could not be reached (nothing is changed then).
bool SkinThreadWindows(const Theme& theme);

}  // namespace signmaker::skin::win32
