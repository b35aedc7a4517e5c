// The window toolkit's contract tests driven on Win32 (under Wine, with its display-less
// graphics driver): the driver posts the messages that a person's mouse and keyboard
// bring, runs them through the toolkit's own message pump, and reads what the windows
// show through the system's functions.

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <oleacc.h>
#include <oleidl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <map>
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

bool IsDialog(HWND window) {
  wchar_t name[16] = {};
  return ::GetClassNameW(window, name, 16) > 0 && std::wstring_view(name) == L"#32770";
}

// Stops at the first dialog window (a message box), which it writes into `found`.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  if (IsDialog(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The dialog window that is active now, modal, when `wanted` holds for it; null for none.
HWND ActiveDialog(bool (*wanted)(HWND)) {
  HWND active = ::GetActiveWindow();
  return active != nullptr && IsDialog(active) && ::IsWindowVisible(active) && wanted(active) ? active : nullptr;
}

// The edit box of the file name in the system's save dialog `dialog`; null for none.
HWND FileNameBox(HWND dialog) {
  HWND box = ::GetDlgItem(dialog, cmb13);
  if (box == nullptr) return ::GetDlgItem(dialog, edt1);
  // A combo box of its own kind or the extended one, with an edit box inside.
  if (HWND edit = reinterpret_cast<HWND>(::SendMessageW(box, CBEM_GETEDITCONTROL, 0, 0))) return edit;
  HWND edit = ::FindWindowExW(box, nullptr, L"Edit", nullptr);
  return edit != nullptr ? edit : box;
}

UINT VirtualKey(Key key) {
  switch (key) {
    case Key::Up: return VK_UP;
    case Key::Down: return VK_DOWN;
    case Key::Tab: return VK_TAB;
    case Key::Return: return VK_RETURN;
    case Key::Space: return VK_SPACE;
    case Key::Escape: return VK_ESCAPE;
    case Key::S: return 'S';
    case Key::C: return 'C';
  }
  return 0;
}

// Where the mouse's messages for `control` go: the system gives a disabled window none,
// its parent gets them.
HWND MouseTarget(HWND control) {
  while (control != nullptr && !::IsWindowEnabled(control) && ::GetParent(control) != nullptr) {
    control = ::GetParent(control);
  }
  return control;
}

// Sets whether `key` is held down in the thread's keyboard state, as the system does for
// a key that a person holds.
void HoldKey(int key, bool held) {
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  state[key] = held ? 0x80 : 0;
  ::SetKeyboardState(state);
}

// A window that takes dropped files, for as long as it lives: it notes the first file
// of what is dropped on it.
class DropTarget final : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id != IID_IUnknown && id != IID_IDropTarget) return E_NOINTERFACE;
    *object = static_cast<IDropTarget*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (SUCCEEDED(data->GetData(&format, &medium))) {
      wchar_t file[MAX_PATH * 4] = {};
      if (::DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0, file, MAX_PATH * 4) > 0) dropped = file;
      ::ReleaseStgMedium(&medium);
    }
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }

  std::wstring dropped;
};

// The pointer that `control` sets for the mouse over its area.
HCURSOR CursorOver(HWND control) {
  ::SetCursor(nullptr);
  ::SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return ::GetCursor();
}

// A window of the driver's own, destroyed when it goes.
struct UniqueReceiver {
  explicit UniqueReceiver(HWND made) : window(made) {}
  ~UniqueReceiver() {
    if (window != nullptr) ::DestroyWindow(window);
  }
  UniqueReceiver(const UniqueReceiver&) = delete;
  UniqueReceiver& operator=(const UniqueReceiver&) = delete;
  HWND window;
};

void AnswerSaveDialogWhenOpen(const std::string& path, bool replace, SaveDialogSeen* seen, int attempts);
void AnswerReplaceQuestion(HWND dialog, bool replace, SaveDialogSeen* seen, int attempts);

// Runs `task` on the window thread after `delay` ms, from whatever loop runs the thread's
// messages then (a menu's or a dialog's included), letting that loop run its other
// messages first. (A task posted to the window thread may run before messages posted
// ahead of it: one message runs every task queued by then.)
std::map<UINT_PTR, std::function<void()>>& LaterTasks() {
  static std::map<UINT_PTR, std::function<void()>> tasks;
  return tasks;
}
void CALLBACK RunLater(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  const auto found = LaterTasks().find(timer);
  if (found == LaterTasks().end()) return;
  const std::function<void()> task = std::move(found->second);
  LaterTasks().erase(found);
  task();
}
void Later(UINT delay, std::function<void()> task) {
  if (const UINT_PTR timer = ::SetTimer(nullptr, 0, delay, &RunLater)) LaterTasks()[timer] = std::move(task);
}

// Once a context menu is open: notes its texts into `*texts` and chooses the item at
// `item` with the arrow keys and Return (Escape for -1). Looks again a little later until
// it is open, `attempts` times at most.
void ChooseFromMenuWhenOpen(std::vector<std::string>* texts, int item, int attempts) {
  HWND shown = ::FindWindowW(L"#32768", nullptr);
  const auto menu = shown != nullptr ? reinterpret_cast<HMENU>(::SendMessageW(shown, MN_GETHMENU, 0, 0)) : nullptr;
  if (menu == nullptr) {
    if (attempts > 0) Later(20, [=] { ChooseFromMenuWhenOpen(texts, item, attempts - 1); });
    return;
  }
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[256] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    texts->push_back(Utf8(text));
  }
  const auto press = [shown](WPARAM key) {
    ::PostMessageW(shown, WM_KEYDOWN, key, 1);
    ::PostMessageW(shown, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  };
  if (item < 0) {
    press(VK_ESCAPE);
    return;
  }
  for (int i = 0; i <= item; ++i) press(VK_DOWN);
  press(VK_RETURN);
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
    HWND target = MouseTarget(Handle(window, control));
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
    PostMouse(MouseTarget(target), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, Middle(ShownRow(target, row)));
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
    HWND target = ::GetFocus() != nullptr ? ::GetFocus() : ::GetActiveWindow();
    ::PostMessageW(target, WM_KEYDOWN, VirtualKey(key), 1);
    ::PostMessageW(target, WM_KEYUP, VirtualKey(key), static_cast<LPARAM>(0xC0000001u));
    RunPending();
  }
  void PressCtrlKey(Window& window, Key key) override {
    HoldKey(VK_CONTROL, true);
    PressKey(window, key);
    HoldKey(VK_CONTROL, false);
  }
  std::vector<std::string> ChooseFromContextMenu(Window& window, std::string_view control, int item) override {
    // The menu runs a loop of its own, in which this reads it and chooses.
    HWND target = MouseTarget(Handle(window, control));
    RECT area{};
    ::GetClientRect(target, &area);
    PostMouse(target, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, Middle(area));
    std::vector<std::string> texts;
    ChooseFromMenuWhenOpen(&texts, item, 50);
    RunPending();
    return texts;
  }
  std::string DragOut(Window& window, std::string_view control) override {
    // A window that takes files, under the pointer; the drag ends with the left button
    // let go there, inside the drag's own loop.
    const UniqueReceiver receiver(::CreateWindowExW(WS_EX_TOPMOST, L"BUTTON", L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                                    60, 60, nullptr, nullptr, nullptr, nullptr));
    DropTarget target;
    if (receiver.window == nullptr || FAILED(::RegisterDragDrop(receiver.window, &target))) return {};
    ::SetCursorPos(30, 30);
    HWND source = Handle(window, control);
    RECT area{};
    ::GetClientRect(source, &area);
    const LPARAM from = Middle(area);
    const LPARAM away = MAKELPARAM(LOWORD(from) + 30, HIWORD(from) + 30);
    HoldKey(VK_LBUTTON, true);
    ::PostMessageW(source, WM_LBUTTONDOWN, MK_LBUTTON, from);
    ::PostMessageW(source, WM_MOUSEMOVE, MK_LBUTTON, away);
    // Run inside the drag's loop.
    Later(20, [] {
      HoldKey(VK_LBUTTON, false);
      ::PostMessageW(::GetCapture(), WM_LBUTTONUP, 0, 0);
    });
    RunPending();
    HoldKey(VK_LBUTTON, false);
    ::RevokeDragDrop(receiver.window);
    return Utf8(target.dropped);
  }
  void AnswerSaveDialog(const std::string& path, bool replace, SaveDialogSeen* seen) override {
    AnswerSaveDialogWhenOpen(path, replace, seen, 250);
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
    return CursorOver(Handle(window, control)) == ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // the hand
  }
  bool BusyCursorOver(Window& window, std::string_view control) override {
    // An arrow with an hourglass.
    return CursorOver(Handle(window, control)) == ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32650));
  }
  bool TakesInputAt(Window& window, std::string_view control) override {
    return ::IsWindowEnabled(Handle(window, control)) != FALSE;
  }
  std::string AccessibleName(Window& window, std::string_view control) override {
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(Handle(window, control), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&accessible))) ||
        accessible == nullptr) {
      return {};
    }
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string seen;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name != nullptr) seen = Utf8(name);
    ::SysFreeString(name);
    accessible->Release();
    return seen;
  }
  ClipboardSeen Clipboard() override {
    ClipboardSeen seen;
    if (!::OpenClipboard(nullptr)) return seen;
    if (HANDLE png = ::GetClipboardData(::RegisterClipboardFormatW(L"PNG"))) {
      if (const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(png))) {
        seen.png.assign(bytes, bytes + ::GlobalSize(png));
        ::GlobalUnlock(png);
      }
    }
    if (HANDLE dib = ::GetClipboardData(CF_DIB)) {
      if (const auto* header = static_cast<const BITMAPINFOHEADER*>(::GlobalLock(dib))) {
        seen.bitmapWidth = header->biWidth;
        seen.bitmapHeight = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        ::GlobalUnlock(dib);
      }
    }
    ::CloseClipboard();
    return seen;
  }
  bool ClipboardKeepsTheBytes() override { return false; }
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

void AnswerSaveDialogWhenOpen(const std::string& path, bool replace, SaveDialogSeen* seen, int attempts) {
  // Found once it shows its texts: the system fills them in after making the dialog.
  HWND dialog = ActiveDialog([](HWND window) {
    return FileNameBox(window) != nullptr && ::GetWindowTextLengthW(window) > 0;
  });
  if (dialog == nullptr) {
    if (attempts > 0) Later(20, [=] { AnswerSaveDialogWhenOpen(path, replace, seen, attempts - 1); });
    return;
  }
  HWND name = FileNameBox(dialog);
  wchar_t folder[MAX_PATH * 4] = {};
  ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH * 4, reinterpret_cast<LPARAM>(folder));
  seen->shown = true;
  seen->title = Utf8(TextOf(dialog));
  seen->name = Utf8(TextOf(name));
  seen->folder = Utf8(folder);
  ::SetWindowTextW(name, Wide(path).c_str());
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  AnswerReplaceQuestion(dialog, replace, seen, 250);
}

void AnswerReplaceQuestion(HWND dialog, bool replace, SaveDialogSeen* seen, int attempts) {
  // A file that is there already brings a question once the dialog has taken the name;
  // looked for until it shows or the dialog has closed.
  Later(20, [=] {
    HWND question = ActiveDialog([](HWND window) { return ::GetDlgItem(window, IDYES) != nullptr; });
    if (question == nullptr) {
      if (attempts > 0 && ::IsWindow(dialog) && ::IsWindowVisible(dialog)) {
        AnswerReplaceQuestion(dialog, replace, seen, attempts - 1);
      }
      return;
    }
    seen->askedToReplace = true;
    ::PostMessageW(question, WM_COMMAND, MAKEWPARAM(replace ? IDYES : IDNO, BN_CLICKED), 0);
    // The file kept, the dialog stays open: it is left as a person would, cancelled.
    if (!replace) ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
}

}  // namespace

ToolkitDriver& Driver() {
  static Win32Driver driver;
  return driver;
}

}  // namespace signmaker::toolkit_test
