#pragma once
// The picture area: a child window that holds bytes exactly and shows them when they
// are a picture, scaled down to fit, proportions kept, centred.

#include <windows.h>

#include "platform/types.h"
#include "platform/win32_ui/win32_picture_decoder.h"

namespace signmaker::platform::win32 {

inline constexpr wchar_t PictureAreaClass[] = L"SignmakerPictureArea";

// Registers the window class once per process; false when that failed.
bool RegisterPictureAreaClass(HINSTANCE instance);

// Keeps `bytes` in the picture area `window` and shows them; bytes that are no picture
// leave it blank.
void SetPictureAreaBytes(HWND window, Bytes bytes);
// The DPI that the window of the picture area `window` is laid out at (96 until told):
// a picture's pixel takes dpi / 96 of the area's pixels, as the window's own pixels do,
// before the picture is fitted.
void SetPictureAreaDpi(HWND window, int dpi);
// The bytes last given; empty for a window that is no picture area.
Bytes PictureAreaBytes(HWND window);
// True when the area shows a picture.
bool PictureAreaShowsPicture(HWND window);
// True when the bytes last given are a picture the area can show.
bool PictureAreaHoldsPicture(HWND window);

// Where a picture of `picture` size is drawn inside `area`: scaled down to fit when
// larger (never up), proportions kept, centred; an odd difference leaves the extra
// pixel on the right or at the bottom.
RECT FitPicture(SIZE picture, const RECT& area);

// `picture` reduced to `width` x `height` by averaging the pixels each target pixel
// covers. Both sizes must be positive and no larger than the picture's.
PicturePixels ShrinkPicture(const PicturePixels& picture, int width, int height);
// `picture` enlarged to `width` x `height`, each target pixel blended from the four
// picture pixels nearest to its middle. Both sizes must be no smaller than the picture's.
PicturePixels EnlargePicture(const PicturePixels& picture, int width, int height);

}  // namespace signmaker::platform::win32
