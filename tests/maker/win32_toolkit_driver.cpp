// The window toolkit's contract tests driven on Win32 (under Wine, with its display-less
// graphics driver): the driver posts the messages that a person's mouse and keyboard
// bring, runs them through the toolkit's own message pump, and reads what the windows
// show through the system's functions.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/win32_ui/win32_dpi.h"
#include "platform/win32_ui/win32_window.h"
#include "tests/maker/toolkit_driver.h"

namespace signmaker::toolkit_test {
namespace {

using platform::win32::Win32Window;

constexpr DWORD WaitMs = 5000;

Win32Window& Of(Window& window) { return dynamic_cast<Win32Window&>(window); }
HWND Form(Window& window) { return Of(window).handle(); }
HWND Handle(Window& window, std::string_view control) { return Of(window).ControlHandle(control); }

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr,
                        nullptr);
  return utf8;
}

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// `area` of `window`'s client area in the client area of the form `form`.
Rect InForm(HWND form, HWND window, RECT area) {
  ::MapWindowPoints(window, form, reinterpret_cast<POINT*>(&area), 2);
  return Rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
}

// The rectangle of `window` itself (its frame included) in the client area of `form`.
Rect WindowInForm(HWND form, HWND window) {
  RECT area{};
  ::GetWindowRect(window, &area);
  ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&area), 2);
  return Rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
}

Rect Intersection(const Rect& a, const Rect& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.Right(), b.Right()), bottom = std::min(a.Bottom(), b.Bottom());
  return right > left && bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{};
}

// Runs the messages waiting on the thread's queue through the toolkit's pump.
void RunPending() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (message.message == WM_QUIT || !platform::win32::PumpMessage()) return;
  }
}

// The middle of a rectangle, as the mouse's position in a window's client area.
LPARAM Middle(const RECT& area) { return MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2); }

// The part of a list's row that shows, in the list's client area.
RECT ShownRow(HWND list, int row) {
  RECT label{};
  label.left = LVIR_LABEL;
  ::SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
  RECT client{}, shown{};
  ::GetClientRect(list, &client);
  ::IntersectRect(&shown, &label, &client);
  return shown;
}

void PostMouse(HWND target, UINT down, UINT up, WPARAM held, LPARAM at) {
  ::PostMessageW(target, WM_MOUSEMOVE, 0, at);
  ::PostMessageW(target, down, held, at);
  ::PostMessageW(target, up, 0, at);
}

// Stops at the first dialog window (a message box), which it writes into `found`.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  if (::GetClassNameW(window, name, 16) > 0 && std::wstring_view(name) == L"#32770") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

class Win32Driver final : public ToolkitDriver {
 public:
  Win32Driver() {
    // The program's manifest makes it aware of each monitor's DPI; a test program has
    // none and asks for it here, before its first window.
    using SetAwareness = BOOL(WINAPI*)(HANDLE);
    const auto set = reinterpret_cast<SetAwareness>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (set != nullptr) set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));  // per monitor, v2
  }

  platform::WindowToolkit& Toolkit() override { return platform::WindowToolkit::Default(); }

  bool RunUntil(const std::function<bool()>& done) override {
    const DWORD start = ::GetTickCount();
    for (;;) {
      RunPending();
      if (done()) return true;
      if (::GetTickCount() - start >= WaitMs) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }

  void ShowActive(Window& window) override {
    window.Show();
    ::SetForegroundWindow(Form(window));
    RunPending();
    EXPECT_EQ(::GetActiveWindow(), Form(window));
  }
  void Focus(Window& window, std::string_view control) override {
    ::SetFocus(Handle(window, control));
    RunPending();
  }
  void Click(Window& window, std::string_view control) override {
    HWND target = Handle(window, control);
    RECT area{};
    ::GetClientRect(target, &area);
    PostMouse(target, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, Middle(area));
    RunPending();
  }
  void Press(Window& window, std::string_view control, MouseButton button) override {
    HWND target = Handle(window, control);
    if (button == MouseButton::Left) {
      PostMouse(target, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(5, 5));
    } else {
      PostMouse(target, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, MAKELPARAM(5, 5));
      // A person dismisses the menu that a right click may open.
      Toolkit().PostToWindowThread([] { ::EndMenu(); });
    }
    RunPending();
  }
  void ClickRow(Window& window, std::string_view list, int row) override {
    HWND target = Handle(window, list);
    PostMouse(target, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, Middle(ShownRow(target, row)));
    RunPending();
  }
  void RestOnRow(Window& window, std::string_view list, int row) override {
    // The mouse moves onto the row and stays: the list sees it resting there when the
    // system's hover time has passed.
    HWND target = Handle(window, list);
    const RECT area = ShownRow(target, row);
    POINT onScreen{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ::ClientToScreen(target, &onScreen);
    ::SetCursorPos(onScreen.x, onScreen.y);
    ::PostMessageW(target, WM_MOUSEMOVE, 0, Middle(area));
    RunPending();
  }
  void PressKey(Window&, Key key) override {
    const WPARAM code = key == Key::Up ? VK_UP : key == Key::Down ? VK_DOWN : VK_TAB;
    HWND target = ::GetFocus();
    ::PostMessageW(target, WM_KEYDOWN, code, 1);
    ::PostMessageW(target, WM_KEYUP, code, static_cast<LPARAM>(0xC0000001u));
    RunPending();
  }
  // A character beyond the basic plane comes as its two UTF-16 units, one message each,
  // as the system sends it.
  void Type(Window&, std::string_view utf8) override {
    HWND target = ::GetFocus();
    for (const wchar_t unit : Wide(utf8)) ::PostMessageW(target, WM_CHAR, static_cast<WPARAM>(unit), 1);
    RunPending();
  }

  bool IsShown(Window& window) override { return ::IsWindowVisible(Form(window)) != FALSE; }
  bool TakesInput(Window& window) override { return ::IsWindowEnabled(Form(window)) != FALSE; }
  std::string Title(Window& window) override { return Utf8(TextOf(Form(window))); }
  int Dpi(Window& window) override { return platform::win32::WindowDpi(Form(window)); }
  Rect Inside(Window& window) override {
    RECT area{};
    ::GetClientRect(Form(window), &area);
    return Rect{0, 0, area.right, area.bottom};
  }
  Rect Place(Window& window, std::string_view control) override {
    return WindowInForm(Form(window), Handle(window, control));
  }
  Rect ShownPart(Window& window, std::string_view control) override {
    // The control, cut to its window region and to the client area of each window
    // round it.
    HWND form = Form(window);
    HWND target = Handle(window, control);
    Rect shown = WindowInForm(form, target);
    RECT region{};
    if (::GetWindowRgnBox(target, &region) != ERROR) {
      shown = Intersection(shown, Rect{shown.x + region.left, shown.y + region.top, region.right - region.left,
                                       region.bottom - region.top});
    }
    for (HWND parent = ::GetParent(target); parent != nullptr; parent = ::GetParent(parent)) {
      RECT area{};
      ::GetClientRect(parent, &area);
      shown = Intersection(shown, InForm(form, parent, area));
      if (parent == form) break;
    }
    return shown;
  }
  Rect TabStrip(Window& window, std::string_view tabs) override {
    HWND target = Handle(window, tabs);
    RECT strip{};
    const int count = static_cast<int>(::SendMessageW(target, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      RECT item{};
      ::SendMessageW(target, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
      ::UnionRect(&strip, &strip, &item);
    }
    return InForm(Form(window), target, strip);
  }
  std::vector<std::string> TabTitles(Window& window, std::string_view tabs) override {
    HWND target = Handle(window, tabs);
    std::vector<std::string> titles;
    const int count = static_cast<int>(::SendMessageW(target, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t title[256] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = title;
      item.cchTextMax = 256;
      ::SendMessageW(target, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      titles.push_back(Utf8(title));
    }
    return titles;
  }
  Text Focused(Window& window) override { return Of(window).ControlName(::GetFocus()); }
  std::string ShownText(Window& window, std::string_view control) override {
    std::wstring text = TextOf(Handle(window, control));
    for (std::size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at)) {
      text.erase(at, 1);
    }
    return Utf8(text);
  }
  bool HeaderShown(Window& window, std::string_view list) override {
    HWND header = reinterpret_cast<HWND>(::SendMessageW(Handle(window, list), LVM_GETHEADER, 0, 0));
    return header != nullptr && (::GetWindowLongW(Handle(window, list), GWL_STYLE) & LVS_NOCOLUMNHEADER) == 0;
  }
  std::string ColumnTitle(Window& window, std::string_view list, int column) override {
    wchar_t title[256] = {};
    LVCOLUMNW item{};
    item.mask = LVCF_TEXT;
    item.pszText = title;
    item.cchTextMax = 256;
    ::SendMessageW(Handle(window, list), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&item));
    return Utf8(title);
  }
  int ColumnWidth(Window& window, std::string_view list, int column) override {
    return static_cast<int>(::SendMessageW(Handle(window, list), LVM_GETCOLUMNWIDTH, column, 0));
  }
  bool ScrollsSideways(Window& window, std::string_view list) override {
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_RANGE | SIF_PAGE;
    return ::GetScrollInfo(Handle(window, list), SB_HORZ, &bar) &&
           bar.nMax - bar.nMin + 1 > static_cast<int>(bar.nPage);
  }
  FontSeen Font(Window& window, std::string_view control) override {
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(Handle(window, control), WM_GETFONT, 0, 0));
    LOGFONTW seen{};
    if (font == nullptr || ::GetObjectW(font, sizeof seen, &seen) != sizeof seen) return {};
    return FontSeen{seen.lfHeight < 0 ? -seen.lfHeight : 0, seen.lfCharSet == GB2312_CHARSET};
  }
  bool HandCursorOver(Window& window, std::string_view control) override {
    HWND target = Handle(window, control);
    ::SetCursor(nullptr);
    ::SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return ::GetCursor() == ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // the hand
  }
  Snapshot Shoot(Window& window, std::string_view control) override {
    HWND target = Handle(window, control);
    RECT area{};
    ::GetWindowRect(target, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    Snapshot shot{width, height, {}};
    if (dc != nullptr && bitmap != nullptr) {
      HGDIOBJ before = ::SelectObject(dc, bitmap);
      ::PrintWindow(target, dc, 0);
      ::GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      for (int i = 0; i < width * height; ++i) {
        shot.pixels.push_back(platform::Colour{static_cast<std::uint8_t>(pixels[i] >> 16),
                                               static_cast<std::uint8_t>(pixels[i] >> 8),
                                               static_cast<std::uint8_t>(pixels[i])});
      }
      ::SelectObject(dc, before);
    }
    if (bitmap != nullptr) ::DeleteObject(bitmap);
    if (dc != nullptr) ::DeleteDC(dc);
    return shot;
  }
  MessageBoxSeen SeeAndCloseMessageBox() override {
    HWND box = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) return {};
    MessageBoxSeen seen;
    seen.caption = Utf8(TextOf(box));
    seen.text = Utf8(TextOf(::GetDlgItem(box, 0xFFFF)));  // the message box's text
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      wchar_t name[16] = {};
      ::GetClassNameW(child, name, 16);
      if (!::IsWindowVisible(child)) continue;
      if (_wcsicmp(name, L"Button") == 0) ++seen.buttons;
      if (_wcsicmp(name, L"Static") == 0 && (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
          ::SendMessageW(child, STM_GETICON, 0, 0) != 0) {
        seen.icon = true;
      }
    }
    HWND ok = ::GetDlgItem(box, IDOK);
    seen.ok = ok != nullptr && ::IsWindowVisible(ok);
    seen.owned = ::GetWindow(box, GW_OWNER) != nullptr;
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
    return seen;
  }
  bool ChangeDpi(Window& window, int dpi) override {
    RECT suggested{};
    ::GetWindowRect(Form(window), &suggested);
    ::SendMessageW(Form(window), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    RunPending();
    return true;
  }
};

}  // namespace

ToolkitDriver& Driver() {
  static Win32Driver driver;
  return driver;
}

}  // namespace signmaker::toolkit_test
