/*
 * Implements the picture area window class. Each window owns a PictureState on the heap, made in
 * WM_NCCREATE, reached through GWLP_USERDATA and deleted in WM_NCDESTROY. Setting bytes decodes
 * them once and keeps both the bytes and the pixels; whenever the bytes, the DPI or the window's
 * size change, Prepare builds a bitmap already scaled and fitted to the client area, so painting
 * only blends that ready bitmap. Scaling works on premultiplied BGRA bytes: box averaging to
 * shrink, bilinear blending to enlarge.
 */
#include "platform/win32_ui/win32_picture.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/win32/win32_handle.h"
#include "platform/window_layout.h"

namespace signmaker::platform::win32 {
namespace {

// What a picture area holds: the exact bytes, the decoded picture and the bitmap
// shrunk to the area's present size.
struct PictureState {
  // Kept as given even when they decode to no picture, so PictureAreaBytes returns them unchanged.
  Bytes bytes;
  // nullopt when the bytes are not a picture the decoder can read.
  std::optional<PicturePixels> picture;
  // The DPI a picture's pixels are scaled for; only SetPictureAreaDpi changes it.
  int dpi = DefinitionDpi;
  // Null while nothing can be shown: no picture, an empty client area, or a bitmap that could not
  // be made.
  UniqueBitmap shown;
  // Client coordinates of the bitmap, whose size it matches; read only while shown holds a bitmap.
  RECT shownAt{};
};

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it.
PictureState* StateOf(HWND window) {
  return reinterpret_cast<PictureState*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The class name is compared so that the public functions, given any HWND, leave windows of other
// classes alone.
bool IsPictureArea(HWND window) {
  wchar_t name[64] = {};
  return window != nullptr && ::GetClassNameW(window, name, 64) > 0 &&
         std::wcscmp(name, PictureAreaClass) == 0;
}

// A 32-bit top-down DIB section holding `pixels`; null when it could not be made.
HBITMAP MakeBitmap(const PicturePixels& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = pixels.width;
  // A negative height makes the rows top-down, the order in which bgra stores them.
  info.bmiHeader.biHeight = -pixels.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The copy takes pixels.bgra.size() bytes, which must be width × height × 4 to fill the DIB
  // exactly.
  if (bitmap != nullptr && bits != nullptr) std::memcpy(bits, pixels.bgra.data(), pixels.bgra.size());
  return bitmap;
}

// Makes the bitmap that fits the area's present client rectangle.
void Prepare(HWND window, PictureState& state) {
  // Reset first, so that every early return below leaves no stale bitmap from an earlier size.
  state.shown.Reset();
  if (!state.picture) return;
  RECT client{};
  ::GetClientRect(window, &client);
  // A minimised or zero-sized area shows nothing until the next WM_SIZE.
  if (client.right <= 0 || client.bottom <= 0) return;
  const PicturePixels& picture = *state.picture;
  // Example: a 100 × 50 picture at 192 DPI, where the header gives a picture pixel dpi / 96 area
  // pixels, becomes 200 × 100 before fitting.
  const SIZE scaled{ScaledPixels(picture.width, state.dpi), ScaledPixels(picture.height, state.dpi)};
  // The max keeps a scaled size of 0 from reaching FitPicture, which divides by the picture's
  // sides.
  const RECT at = FitPicture(SIZE{std::max(1L, scaled.cx), std::max(1L, scaled.cy)}, client);
  const int width = std::max(1L, at.right - at.left), height = std::max(1L, at.bottom - at.top);
  state.shownAt = at;
  // Continuing the example: 200 × 100 fitted into a 150 × 150 client gives {0, 37, 150, 112}, 150
  // × 75, which is at least the 100 × 50 picture both ways, so it is enlarged.
  if (width == picture.width && height == picture.height) {
    state.shown.Reset(MakeBitmap(picture));
  } else if (width >= picture.width && height >= picture.height) {
    state.shown.Reset(MakeBitmap(EnlargePicture(picture, width, height)));
  } else {
    state.shown.Reset(MakeBitmap(ShrinkPicture(picture, width, height)));
  }
}

void FillBackground(HWND window, HDC dc) {
  // The parent chooses the background as it does for a static control.
  auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(window), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(window)));
  // A parent that does not handle WM_CTLCOLORSTATIC returns null, and the button face colour is
  // used.
  if (brush == nullptr) brush = ::GetSysColorBrush(COLOR_BTNFACE);
  RECT client{};
  ::GetClientRect(window, &client);
  ::FillRect(dc, &client, brush);
}

// Draws the picture into `dc`, the area's own or one that it is printed into.
void Draw(HDC dc, const PictureState& state) {
  // The DC is null when BeginPaint failed.
  if (dc != nullptr && state.shown) {
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ before = ::SelectObject(memory, state.shown.Get());
    const RECT& at = state.shownAt;
    // A constant alpha of 255 with AC_SRC_ALPHA blends by each pixel's own premultiplied alpha, so
    // transparent parts let the background filled beforehand show through.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, at.left, at.top, at.right - at.left, at.bottom - at.top, memory, 0, 0,
                    at.right - at.left, at.bottom - at.top, blend);
    ::SelectObject(memory, before);
    ::DeleteDC(memory);
  }
}

LRESULT CALLBACK PictureAreaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      // nothrow turns a failed allocation into null; returning FALSE from WM_NCCREATE makes the
      // window's creation fail.
      auto* state = new (std::nothrow) PictureState;
      if (state == nullptr) return FALSE;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      // Falls on to DefWindowProcW, which still has its own work to do on WM_NCCREATE.
      break;
    }
    case WM_NCDESTROY:
      delete StateOf(window);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    case WM_SIZE:
      if (PictureState* state = StateOf(window)) Prepare(window, *state);
      ::InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      FillBackground(window, reinterpret_cast<HDC>(wParam));
      // Nonzero tells the system the background has been erased.
      return 1;
    case WM_PAINT:
      if (const PictureState* state = StateOf(window)) {
        PAINTSTRUCT paint{};
        HDC dc = ::BeginPaint(window, &paint);
        Draw(dc, *state);
        ::EndPaint(window, &paint);
        return 0;
      }
      break;
    case WM_PRINTCLIENT:
      if (const PictureState* state = StateOf(window)) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The caller sets PRF_ERASEBKGND when it wants the background as well as the picture.
        if ((lParam & PRF_ERASEBKGND) != 0) FillBackground(window, dc);
        Draw(dc, *state);
        return 0;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool RegisterPictureAreaClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  // A class already registered for this instance counts as success, so a repeated call changes
  // nothing.
  if (::GetClassInfoExW(instance, PictureAreaClass, &windowClass)) return true;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = PictureAreaProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  windowClass.lpszClassName = PictureAreaClass;
  return ::RegisterClassExW(&windowClass) != 0;
}

void SetPictureAreaBytes(HWND window, Bytes bytes) {
  if (!IsPictureArea(window)) return;
  PictureState* state = StateOf(window);
  if (state == nullptr) return;
  // Decoded before the bytes are moved into the state, because the decoder reads them.
  state->picture = DecodePictureWin32(bytes);
  state->bytes = std::move(bytes);
  Prepare(window, *state);
  ::InvalidateRect(window, nullptr, TRUE);
}

void SetPictureAreaDpi(HWND window, int dpi) {
  PictureState* state = IsPictureArea(window) ? StateOf(window) : nullptr;
  // The same DPI again returns early, without rebuilding the bitmap.
  if (state == nullptr || state->dpi == dpi) return;
  state->dpi = dpi;
  Prepare(window, *state);
  ::InvalidateRect(window, nullptr, TRUE);
}

Bytes PictureAreaBytes(HWND window) {
  const PictureState* state = IsPictureArea(window) ? StateOf(window) : nullptr;
  return state != nullptr ? state->bytes : Bytes{};
}

bool PictureAreaShowsPicture(HWND window) {
  const PictureState* state = IsPictureArea(window) ? StateOf(window) : nullptr;
  // Can be false while a picture is held, for instance when the area has no size yet.
  return state != nullptr && static_cast<bool>(state->shown);
}

bool PictureAreaHoldsPicture(HWND window) {
  const PictureState* state = IsPictureArea(window) ? StateOf(window) : nullptr;
  return state != nullptr && state->picture.has_value();
}

// Example: 300 × 100 into a 150 × 150 area: 300 × 150 >= 100 × 150, so the width fills the area
// and the height becomes 100 × 150 / 300 = 50, placed at {0, 50, 150, 100}. On a tie the width
// wins.
RECT FitPicture(SIZE picture, const RECT& area) {
  const long areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  long width = picture.cx, height = picture.cy;
  if (width > areaWidth || height > areaHeight) {
    // The smaller of the two scale factors, in integers: width/areaWidth vs height/areaHeight.
    if (static_cast<long long>(width) * areaHeight >= static_cast<long long>(height) * areaWidth) {
      height = static_cast<long>(static_cast<long long>(height) * areaWidth / width);
      width = areaWidth;
    } else {
      width = static_cast<long>(static_cast<long long>(width) * areaHeight / height);
      height = areaHeight;
    }
    // Keeps a very thin picture at least one pixel wide and high after the integer division.
    width = std::max(1L, width);
    height = std::max(1L, height);
  }
  // Integer halving floors, which is what leaves an odd extra pixel on the right or at the bottom.
  const long left = area.left + (areaWidth - width) / 2, top = area.top + (areaHeight - height) / 2;
  return RECT{left, top, left + width, top + height};
}

PicturePixels ShrinkPicture(const PicturePixels& picture, int width, int height) {
  PicturePixels shrunk;
  shrunk.width = width;
  shrunk.height = height;
  shrunk.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (int y = 0; y < height; ++y) {
    // Target row y covers the source rows from y × H / h up to (y + 1) × H / h: shrinking 5 rows
    // to 2 gives rows 0–1, then rows 2–4.
    const int top = static_cast<int>(static_cast<long long>(y) * picture.height / height);
    const int bottom =
        std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * picture.height / height));
    for (int x = 0; x < width; ++x) {
      const int left = static_cast<int>(static_cast<long long>(x) * picture.width / width);
      const int right =
          std::max(left + 1, static_cast<int>(static_cast<long long>(x + 1) * picture.width / width));
      // The sums are 64-bit so that a large box of 255s cannot overflow them.
      unsigned long long sum[4] = {};
      for (int sy = top; sy < bottom; ++sy) {
        const std::uint8_t* row =
            picture.bgra.data() + (static_cast<std::size_t>(sy) * picture.width + left) * 4;
        for (int sx = left; sx < right; ++sx, row += 4) {
          for (int c = 0; c < 4; ++c) sum[c] += row[c];
        }
      }
      const unsigned long long count = static_cast<unsigned long long>(bottom - top) * (right - left);
      std::uint8_t* out = shrunk.bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      // Adding half the count before dividing rounds to the nearest value instead of down.
      for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return shrunk;
}

PicturePixels EnlargePicture(const PicturePixels& picture, int width, int height) {
  PicturePixels enlarged;
  enlarged.width = width;
  enlarged.height = height;
  enlarged.bgra.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // Positions in 1/256 of a picture pixel: the middle of target pixel x lies at
  // (x + 1/2) * picture width / width - 1/2 in the picture.
  auto from = [](int at, int target, int source, int& first, int& weight) {
    // Example: 2 source pixels to 4 target pixels gives positions -64, 64, 192 and 320; the clamp
    // makes them 0, 64, 192 and 256, that is pixel 0 at weights 0, 64 and 192, then pixel 1 at
    // weight 0.
    const long long position =
        ((2LL * at + 1) * source * 256) / (2LL * target) - 128;
    const long long clamped = std::clamp(position, 0LL, (source - 1) * 256LL);
    first = static_cast<int>(clamped / 256);
    weight = static_cast<int>(clamped % 256);
  };
  for (int y = 0; y < height; ++y) {
    int top = 0, down = 0;
    from(y, height, picture.height, top, down);
    // At the last row the row below is the same row, so no read goes past the picture's edge.
    const int bottom = std::min(top + 1, picture.height - 1);
    for (int x = 0; x < width; ++x) {
      int left = 0, across = 0;
      from(x, width, picture.width, left, across);
      const int right = std::min(left + 1, picture.width - 1);
      auto pixel = [&](int px, int py) {
        return picture.bgra.data() + (static_cast<std::size_t>(py) * picture.width + px) * 4;
      };
      const std::uint8_t *a = pixel(left, top), *b = pixel(right, top), *c = pixel(left, bottom),
                         *d = pixel(right, bottom);
      std::uint8_t* out = enlarged.bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      for (int k = 0; k < 4; ++k) {
        const int upper = a[k] * (256 - across) + b[k] * across;
        const int lower = c[k] * (256 - across) + d[k] * across;
        // The two weights are in 256ths and multiply to 65536, so adding 32768 and shifting right
        // by 16 rounds to the nearest value; the largest product, 255 × 256 × 256, fits in an int.
        out[k] = static_cast<std::uint8_t>((upper * (256 - down) + lower * down + 32768) >> 16);
      }
    }
  }
  return enlarged;
}

}  // namespace signmaker::platform::win32
