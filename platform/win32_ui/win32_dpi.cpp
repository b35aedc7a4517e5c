/*
 * Turns the per-monitor DPI functions of user32 into plain calls that still work where the system
 * lacks them. Each public function looks up its user32 function by name at its first call and
 * keeps the pointer in a function-local static, so the lookup runs once per process. When the
 * function is missing or fails, the older call that measures at the system's single DPI is used
 * instead. SystemDpi reads that DPI from the screen.
 */
#include "platform/win32_ui/win32_dpi.h"

namespace signmaker::platform::win32 {
namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// A function of user32 that this system may lack; null when it does.
template <typename Function>
Function UserFunction(const char* name) {
  HMODULE user = ::GetModuleHandleW(L"user32.dll");
  if (user == nullptr) return nullptr;
  // GetProcAddress gives a generic procedure pointer; passing it through void (*)() turns it into
  // the typed pointer, and a name user32 lacks stays null.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(user, name)));
}

int SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  // When no screen DC could be had, or it reports no DPI, the dpi is 0 and the standard default
  // DPI is used instead.
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

int WindowDpi(HWND window) {
  static const auto forWindow = UserFunction<GetDpiForWindowFunction>("GetDpiForWindow");
  if (forWindow != nullptr && window != nullptr) {
    const UINT dpi = forWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

SIZE OuterSize(int width, int height, DWORD style, DWORD extendedStyle, int dpi) {
  static const auto forDpi = UserFunction<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, width, height};
  if (forDpi == nullptr || !forDpi(&frame, style, FALSE, extendedStyle, static_cast<UINT>(dpi))) {
    // The failed call may have written into the frame already, so it starts over from the bare
    // client size before the older call, which measures the frame at the system's DPI.
    frame = RECT{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, style, FALSE, extendedStyle);
  }
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

HFONT CreateDefaultFont(int dpi) {
  static const auto forDpi = UserFunction<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (forDpi == nullptr ||
      !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
    // The system's metrics are those of its own DPI.
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    // The older call gives the font at the system's DPI, so its height is rescaled: -12 at 96 DPI
    // becomes MulDiv(-12, 144, 96) = -18 at 144 DPI.
    metrics.lfMessageFont.lfHeight = ::MulDiv(metrics.lfMessageFont.lfHeight, dpi, SystemDpi());
  }
  metrics.lfMessageFont.lfCharSet = GB2312_CHARSET;
  return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace signmaker::platform::win32
