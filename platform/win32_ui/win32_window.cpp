#include "platform/win32_ui/win32_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/lost_characters.h"
#include "platform/picture_limits.h"
#include "platform/win32/wide_text.h"
#include "platform/win32_ui/win32_accessible.h"
#include "platform/win32_ui/win32_controls.h"
#include "platform/win32_ui/win32_dpi.h"
#include "platform/win32_ui/win32_drag.h"
#include "platform/win32_ui/win32_list.h"
#include "platform/win32_ui/win32_picture.h"
#include "platform/window_layout.h"

namespace signmaker::platform::win32 {
namespace {

constexpr int FirstControlId = 1000;
constexpr UINT_PTR ControlSubclassId = 1;
constexpr UINT_PTR TabsSubclassId = 2;
// Posted to the form when a list's focused row moved; wParam is the list's identifier.
constexpr UINT RowFocusedMessage = WM_APP + 1;
// Sent to the form for a Tab key that leaves the control with the focus; wParam is TRUE
// when Shift is down.
constexpr UINT TabKeyMessage = WM_APP + 2;
// Sent to the form for any other key pressed in it; lParam is the MSG. The answer is
// TRUE when the form took the key.
constexpr UINT KeyDownMessage = WM_APP + 3;

// The system's pointers.
constexpr WORD ArrowCursor = 32512;
constexpr WORD HandCursor = 32649;
constexpr WORD BusyArrowCursor = 32650;  // an arrow with an hourglass: working, still taking input

bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// The ring round the control with the focus, at 96 DPI: its width, and how far inside
// the control's edges it lies, clear of the control's frame.
constexpr int FocusRingPixels = 2;
constexpr int FocusRingInset = 2;

// The frame of the program's windows: a caption with the system menu and the minimise
// button, a fixed border.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD FormExtendedStyle = WS_EX_CONTROLPARENT;

COLORREF ToColorRef(const Colour& colour) { return RGB(colour.red, colour.green, colour.blue); }

bool IsForm(HWND window) {
  wchar_t name[64] = {};
  return window != nullptr && ::GetClassNameW(window, name, 64) > 0 && std::wcscmp(name, FormClass) == 0;
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

// Disables the thread's other enabled top-level windows for as long as it lives, so that
// a modal window is modal to the whole program.
class OtherWindowsDisabled {
 public:
  explicit OtherWindowsDisabled(HWND modal) : modal_(modal) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(this));
  }
  ~OtherWindowsDisabled() {
    for (HWND window : disabled_) {
      if (::IsWindow(window)) ::EnableWindow(window, TRUE);
    }
  }
  OtherWindowsDisabled(const OtherWindowsDisabled&) = delete;
  OtherWindowsDisabled& operator=(const OtherWindowsDisabled&) = delete;

 private:
  static BOOL CALLBACK DisableOne(HWND window, LPARAM self) {
    auto* scope = reinterpret_cast<OtherWindowsDisabled*>(self);
    if (window != scope->modal_ && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
      ::EnableWindow(window, FALSE);
      scope->disabled_.push_back(window);
    }
    return TRUE;
  }

  HWND modal_;
  std::vector<HWND> disabled_;
};

}  // namespace

bool RegisterFormClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  if (::GetClassInfoExW(instance, FormClass, &windowClass)) return true;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Win32Window::FormProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(ArrowCursor));
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = FormClass;
  return ::RegisterClassExW(&windowClass) != 0;
}

bool PumpMessage() {
  MSG message{};
  if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
    ::PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (IsForm(root)) {
    // Tab walks the window's own order of tab stops, that of its definition, which the
    // dialog keys would not: they never stop at a control that holds others (the tab
    // control).
    if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        ::SendMessageW(root, KeyDownMessage, 0, reinterpret_cast<LPARAM>(&message)) != 0) {
      return true;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
      const LRESULT wanted = ::SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam,
                                            reinterpret_cast<LPARAM>(&message));
      if ((wanted & (DLGC_WANTTAB | DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) == 0) {
        ::SendMessageW(root, TabKeyMessage, (::GetKeyState(VK_SHIFT) & 0x8000) != 0, 0);
        return true;
      }
    }
    if (::IsDialogMessageW(root, &message)) return true;
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
  return true;
}

Win32Window::Win32Window(const WindowDef& definition, ShownWindows& shown)
    : definition_(definition), shown_(shown) {
  Build();
}

Win32Window::~Win32Window() {
  if (open_ && !modal_) shown_.Closed();
}

void Win32Window::Build() {
  const std::wstring title = Wide(definition_.title);
  // Made where the definition puts it, then laid out at the DPI of the monitor it is on.
  window_.Reset(::CreateWindowExW(FormExtendedStyle, FormClass, title.c_str(), FormStyle, definition_.x,
                                  definition_.y, definition_.width, definition_.height, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), this));
  if (!window_) return;
  for (const ControlDef& control : definition_.controls) AddControl(control);
  Place(WindowDpi(window_.Get()), nullptr);
  // The focus shows from the start, not only once the keyboard has been used.
  ::SendMessageW(window_.Get(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

void Win32Window::AddControl(const ControlDef& definition) {
  Control control;
  control.owner = this;
  control.definition = &definition;
  control.id = FirstControlId + static_cast<int>(controls_.size());
  if (definition.kind == ControlKind::Timer) {
    controls_.emplace(definition.name, std::move(control));
    return;
  }

  // A control of the tab's page has the tab control as parent; Place puts it on the
  // page, below the strip.
  HWND parent = window_.Get();
  if (!definition.parent.empty()) {
    if (const Control* tabs = Find(definition.parent, ControlKind::TabControl)) {
      parent = tabs->window;
      control.onPage = true;
    }
  }
  control.window = CreateControlWindow(definition, parent, control.id);
  if (control.window == nullptr) return;
  // A control that never shows is no tab stop: the user would land on it unseen.
  if (LiesOutside(definition_, definition)) {
    ::SetWindowLongW(control.window, GWL_STYLE, ::GetWindowLongW(control.window, GWL_STYLE) & ~WS_TABSTOP);
  }
  // The colours of the controls that ask their parent for them (the picture area does so
  // for its background as a static control would).
  if (definition.kind == ControlKind::EditBox || definition.kind == ControlKind::CheckBox ||
      definition.kind == ControlKind::PictureBox) {
    if (definition.textColour) control.textColour = ToColorRef(*definition.textColour);
    if (definition.backColour) {
      control.backColour = ToColorRef(*definition.backColour);
      control.backBrush.Reset(::CreateSolidBrush(*control.backColour));
    }
  }
  auto [placed, added] = controls_.emplace(definition.name, std::move(control));
  if (!added) return;
  Control& kept = placed->second;
  ::SetWindowSubclass(kept.window, &Win32Window::ControlProc, ControlSubclassId,
                      reinterpret_cast<DWORD_PTR>(&kept));
  if (kept.definition->kind == ControlKind::TabControl) {
    ::SetWindowSubclass(kept.window, &Win32Window::TabsProc, TabsSubclassId,
                        reinterpret_cast<DWORD_PTR>(window_.Get()));
  }
}

void Win32Window::Place(int dpi, const POINT* position) {
  dpi_ = dpi;
  // The fonts first: the tab strip's height, and so the page's place, depends on them.
  UniqueFont defaultFont(CreateDefaultFont(dpi));
  std::map<int, UniqueFont> cjkFonts;
  PageMargins margins;
  for (const auto& [name, control] : controls_) {
    if (control.window == nullptr) continue;
    const ControlDef& definition = *control.definition;
    HFONT font = defaultFont.Get();
    if (definition.fontPixels > 0) {
      UniqueFont& sized = cjkFonts[definition.fontPixels];
      if (!sized) sized.Reset(CreateCjkFont(ScaledFontPixels(definition.fontPixels, dpi)));
      if (sized) font = sized.Get();
    }
    ::SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A new font brings the edit box's margins of that font; the locked box keeps none.
    if (IsLockedEdit(definition)) ::SendMessageW(control.window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    if (definition.kind == ControlKind::PictureBox) SetPictureAreaDpi(control.window, dpi);
    if (definition.kind == ControlKind::ListView) {
      for (std::size_t column = 0; column < definition.columns.size(); ++column) {
        ::SendMessageW(control.window, LVM_SETCOLUMNWIDTH, column,
                       ScaledPixels(definition.columns[column].width, dpi));
      }
    }
    if (definition.kind == ControlKind::TabControl) {
      // The page begins where the tab control's display area does, below the strip, and
      // reaches to its sides and its bottom: what lies beyond the page lies beyond the
      // tab control and does not show.
      RECT display{};
      ::GetClientRect(control.window, &display);
      ::SendMessageW(control.window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
      margins = PageMargins{0, display.top, 0, 0};
    }
  }
  // The controls have their new fonts: the old ones can go.
  defaultFont_ = std::move(defaultFont);
  cjkFonts_ = std::move(cjkFonts);

  const WindowLayout layout = LayOutWindow(definition_, dpi, margins);
  for (const auto& [name, control] : controls_) {
    const auto placed = layout.controls.find(name);
    if (control.window == nullptr || placed == layout.controls.end()) continue;
    Rect at = placed->second;
    if (control.onPage) {
      at.x += margins.left;
      at.y += margins.top;
    }
    ::SetWindowPos(control.window, nullptr, at.x, at.y, at.width, at.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  outerSize_ = OuterSize(layout.width, layout.height, FormStyle, FormExtendedStyle, dpi);
  const POINT topLeft = position != nullptr ? *position : POINT{layout.x, layout.y};
  ::SetWindowPos(window_.Get(), nullptr, topLeft.x, topLeft.y, outerSize_.cx, outerSize_.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame may be of another size than the system said it would be (its DPI not yet
  // the window's): the inside is what counts.
  RECT inside{};
  ::GetClientRect(window_.Get(), &inside);
  if (inside.right != layout.width || inside.bottom != layout.height) {
    outerSize_.cx += layout.width - inside.right;
    outerSize_.cy += layout.height - inside.bottom;
    ::SetWindowPos(window_.Get(), nullptr, 0, 0, outerSize_.cx, outerSize_.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  ::RedrawWindow(window_.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

std::vector<HWND> Win32Window::TabStops() const {
  std::vector<HWND> stops;
  for (const ControlDef& definition : definition_.controls) {
    const auto found = controls_.find(definition.name);
    if (found == controls_.end() || found->second.window == nullptr) continue;
    HWND control = found->second.window;
    if ((::GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0 && ::IsWindowVisible(control) &&
        ::IsWindowEnabled(control)) {
      stops.push_back(control);
    }
  }
  return stops;
}

void Win32Window::FocusNextTabStop(bool backwards) {
  const std::vector<HWND> stops = TabStops();
  if (stops.empty()) return;
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  const std::ptrdiff_t at = std::find(stops.begin(), stops.end(), ::GetFocus()) - stops.begin();
  const std::ptrdiff_t next = at == count ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
  HWND control = stops[static_cast<std::size_t>(next)];
  // As with the dialog keys, an edit box entered by Tab has its text selected.
  if ((::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
    ::SendMessageW(control, EM_SETSEL, 0, -1);
  }
  ::SetFocus(control);
}

const Win32Window::Control* Win32Window::Find(std::string_view name, ControlKind kind) const {
  const auto found = controls_.find(name);
  if (found == controls_.end() || found->second.definition->kind != kind) return nullptr;
  if (kind != ControlKind::Timer && found->second.window == nullptr) return nullptr;
  return &found->second;
}

const Win32Window::Control* Win32Window::FindById(int id) const {
  for (const auto& [name, control] : controls_) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

const Win32Window::Control* Win32Window::FindByWindow(HWND window) const {
  if (window == nullptr) return nullptr;
  for (const auto& [name, control] : controls_) {
    if (control.window == window) return &control;
  }
  return nullptr;
}

HWND Win32Window::ControlHandle(std::string_view control) const {
  const auto found = controls_.find(control);
  return found != controls_.end() ? found->second.window : nullptr;
}

Text Win32Window::ControlName(HWND control) const {
  const Control* found = FindByWindow(control);
  return found != nullptr ? found->definition->name : Text();
}

LRESULT CALLBACK Win32Window::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  // Messages sent while the window is being made or destroyed find no owner yet or any more.
  if (self == nullptr || self->window_.Get() != window) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return self->HandleFormMessage(message, wParam, lParam);
}

LRESULT Win32Window::HandleFormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_.Get();
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        const Control* control = FindById(LOWORD(wParam));
        if (control != nullptr &&
            (control->definition->kind == ControlKind::Button || control->definition->kind == ControlKind::CheckBox)) {
          RaiseClicked(control->definition->name);
        }
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == LVN_ITEMCHANGED) ListChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
      return 0;
    }
    case RowFocusedMessage:
      if (const Control* list = FindById(static_cast<int>(wParam))) RaiseRowFocused(list->definition->name);
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return Colours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message, wParam, lParam);
    case WM_TIMER:
      if (const Control* timer = FindById(static_cast<int>(wParam));
          timer != nullptr && timer->definition->kind == ControlKind::Timer) {
        RaiseTimer(timer->definition->name);
      }
      return 0;
    case WM_ACTIVATE:
      // The control that had the focus when the window was left gets it back; the
      // first tab stop when there is none.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = ::GetFocus();
        if (focused != nullptr && ::IsChild(window, focused)) focusBefore_ = focused;
      } else if (HIWORD(wParam) == 0) {
        HWND next = focusBefore_;
        if (next == nullptr || !::IsWindow(next) || !::IsChild(window, next)) {
          const std::vector<HWND> stops = TabStops();
          next = stops.empty() ? nullptr : stops.front();
        }
        if (next != nullptr) ::SetFocus(next);
      }
      return 0;
    case TabKeyMessage:
      FocusNextTabStop(wParam != 0);
      return 0;
    case KeyDownMessage:
      return KeyDown(*reinterpret_cast<const MSG*>(lParam)) ? TRUE : FALSE;
    case WM_SETCURSOR:
      // Over the form itself and over its disabled controls, which ask it.
      if (BusyCursor()) return TRUE;
      break;
    case WM_CHANGEUISTATE:
      // The focus stays shown whatever asks to hide it.
      if (LOWORD(wParam) == UIS_SET && (HIWORD(wParam) & UISF_HIDEFOCUS) != 0) {
        const WORD others = HIWORD(wParam) & ~UISF_HIDEFOCUS;
        if (others == 0) return 0;
        wParam = MAKEWPARAM(UIS_SET, others);
      }
      break;
    case WM_GETMINMAXINFO: {
      // The window keeps the size of its layout, as a dialog box does, where the system
      // would cut it to a screen smaller than it.
      auto* sizes = reinterpret_cast<MINMAXINFO*>(lParam);
      sizes->ptMaxTrackSize.x = std::max<LONG>(sizes->ptMaxTrackSize.x, outerSize_.cx);
      sizes->ptMaxTrackSize.y = std::max<LONG>(sizes->ptMaxTrackSize.y, outerSize_.cy);
      return 0;
    }
    case WM_CLOSE:
      Finish();
      return 0;
    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI, or the monitor's DPI changed: laid out anew at
      // the top left that the system suggests.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      const POINT position{suggested->left, suggested->top};
      Place(HIWORD(wParam), &position);
      return 0;
    }
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::Colours(HDC dc, HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  const Control* control = FindByWindow(child);
  if (control == nullptr || (!control->textColour && !control->backColour)) {
    return ::DefWindowProcW(window_.Get(), message, wParam, lParam);
  }
  const LRESULT standard = ::DefWindowProcW(window_.Get(), message, wParam, lParam);
  if (control->textColour) ::SetTextColor(dc, *control->textColour);
  if (!control->backColour) return standard;
  ::SetBkColor(dc, *control->backColour);
  return reinterpret_cast<LRESULT>(control->backBrush.Get());
}

void Win32Window::ListChanged(const NMLISTVIEW& change) {
  if (quiet_ || change.iItem < 0 || (change.uChanged & LVIF_STATE) == 0) return;
  if ((change.uNewState & LVIS_FOCUSED) == 0 || (change.uOldState & LVIS_FOCUSED) != 0) return;
  // The handler runs once the list has finished the change, when the newly focused row
  // is the selected one too.
  ::PostMessageW(window_.Get(), RowFocusedMessage, static_cast<WPARAM>(change.hdr.idFrom), 0);
}

LRESULT CALLBACK Win32Window::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data) {
  const auto* control = reinterpret_cast<const Control*>(data);
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, &Win32Window::ControlProc, ControlSubclassId);
  } else if (message == WM_GETOBJECT) {
    if (const LRESULT answer =
            AnswerAccessibleObject(window, wParam, lParam, Wide(AccessibleNameOf(*control->definition)))) {
      return answer;
    }
  } else if (control->owner->ControlMessage(*control, message, wParam, lParam)) {
    return TRUE;
  }
  // A control may leave the clipping of a print's DC narrowed (an edit box to its text).
  const int printState = message == WM_PRINTCLIENT ? ::SaveDC(reinterpret_cast<HDC>(wParam)) : 0;
  LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
  if (printState != 0) ::RestoreDC(reinterpret_cast<HDC>(wParam), printState);
  // The ring of the focus goes over what the control painted, after a paint and after
  // the input that an edit box or a list answers by painting at once.
  if (message == WM_PAINT || message == WM_PRINTCLIENT || message == WM_CHAR || message == WM_KEYDOWN ||
      message == WM_LBUTTONUP || (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) != 0)) {
    control->owner->DrawFocusRing(*control, message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : nullptr);
  } else if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    ::InvalidateRect(window, nullptr, TRUE);
  }
  // Tab leaves a multi-line box instead of going into its text.
  if (message == WM_GETDLGCODE && control->definition->kind == ControlKind::EditBox && control->definition->multiLine) {
    result &= ~static_cast<LRESULT>(DLGC_WANTTAB);
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB) result &= ~DLGC_WANTMESSAGE;
  }
  return result;
}

bool Win32Window::ControlMessage(const Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR && BusyCursor()) return true;
  if (IsLockedEdit(*control.definition)) return LockedEditMessage(control, message, wParam);
  const Text& name = control.definition->name;
  switch (message) {
    case WM_SETCURSOR:
      // The hand over the control's own area; its header and the like keep theirs.
      if (control.definition->handCursor && LOWORD(lParam) == HTCLIENT &&
          reinterpret_cast<HWND>(wParam) == control.window) {
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(HandCursor)));
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
      // A press on a control that files are dragged out of: the drag begins when the
      // mouse moves far enough with the button down.
      if (DragsOut(name)) {
        dragFrom_ = DragFrom{control.window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}};
        ::SetCapture(control.window);
      }
      [[fallthrough]];
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // The handler runs first; the press then has its usual effect on the box.
      if (control.definition->kind == ControlKind::EditBox) {
        const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
        RaisePressed(name, left ? MouseButton::Left : MouseButton::Right);
      }
      return false;
    case WM_MOUSEMOVE:
      if (dragFrom_ && dragFrom_->control == control.window && (wParam & MK_LBUTTON) != 0 &&
          (std::abs(GET_X_LPARAM(lParam) - dragFrom_->at.x) > ::GetSystemMetrics(SM_CXDRAG) ||
           std::abs(GET_Y_LPARAM(lParam) - dragFrom_->at.y) > ::GetSystemMetrics(SM_CYDRAG))) {
        dragFrom_.reset();
        ::ReleaseCapture();
        if (const std::optional<DraggedFile> file = FileToDrag(name)) DragFileOut(*file);
        return true;
      }
      return false;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (dragFrom_ && dragFrom_->control == control.window) {
        dragFrom_.reset();
        if (message == WM_LBUTTONUP) ::ReleaseCapture();
      }
      return false;
    case WM_CONTEXTMENU:
      return ContextMenu(control, lParam);
    default:
      return false;
  }
}

bool Win32Window::KeyDown(const MSG& key) {
  const bool control = KeyHeld(VK_CONTROL), alt = KeyHeld(VK_MENU), shift = KeyHeld(VK_SHIFT);
  if (alt || shift) return false;
  const Control* focused = FindByWindow(key.hwnd);
  switch (key.wParam) {
    case VK_ESCAPE:
      return !control && RaiseShortcut(Shortcut::Escape);
    case VK_RETURN:
      if (control) return RaiseShortcut(Shortcut::CtrlReturn);
      // Return presses the focused button, as Space does.
      if (focused != nullptr && focused->definition->kind == ControlKind::Button &&
          ::IsWindowEnabled(focused->window)) {
        RaiseClicked(focused->definition->name);
        return true;
      }
      return false;
    case 'S':
      return control && RaiseShortcut(Shortcut::CtrlS);
    case 'C':
      // An edit box copies its own selection.
      if (focused != nullptr && focused->definition->kind == ControlKind::EditBox) return false;
      return control && RaiseShortcut(Shortcut::CtrlC);
    default:
      return false;
  }
}

bool Win32Window::ContextMenu(const Control& control, LPARAM at) {
  const std::vector<Text> texts = ContextMenuTexts(control.definition->name);
  if (texts.empty()) return false;
  UniqueMenu menu(::CreatePopupMenu());
  if (!menu) return true;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ::AppendMenuW(menu.Get(), MF_STRING, i + 1, Wide(texts[i]).c_str());
  }
  POINT where{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {
    // From the keyboard: below the control's top left corner.
    where = POINT{0, 0};
    ::ClientToScreen(control.window, &where);
  }
  // The name outlives the control's record should the window change while the menu is open.
  const Text name = control.definition->name;
  const auto chosen = static_cast<int>(::TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                        where.x, where.y, 0, window_.Get(), nullptr));
  if (chosen > 0) RaiseMenuItem(name, chosen - 1);
  return true;
}

void Win32Window::DrawFocusRing(const Control& control, HDC given) const {
  if (::GetFocus() != control.window) return;
  RECT ring{};
  if (control.definition->kind == ControlKind::TabControl) {
    // Round the current tab of the strip, not round the page.
    const auto current = ::SendMessageW(control.window, TCM_GETCURSEL, 0, 0);
    if (current < 0 || !::SendMessageW(control.window, TCM_GETITEMRECT, current, reinterpret_cast<LPARAM>(&ring))) return;
  } else {
    ::GetClientRect(control.window, &ring);
  }
  HDC dc = given != nullptr ? given : ::GetDC(control.window);
  if (dc == nullptr) return;
  // Inside the control's own frame, which stays as it is: the highlight outside, its
  // text colour inside, so that one of them stands out on any ground.
  const int inset = ScaledPixels(FocusRingInset, dpi_);
  ::InflateRect(&ring, -inset, -inset);
  const int width = std::max(1, ScaledPixels(FocusRingPixels, dpi_) / 2);
  for (const int colour : {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT}) {
    for (int i = 0; i < width; ++i) {
      ::FrameRect(dc, &ring, ::GetSysColorBrush(colour));
      ::InflateRect(&ring, -1, -1);
    }
  }
  if (given == nullptr) ::ReleaseDC(control.window, dc);
}

bool Win32Window::BusyCursor() const {
  if (!busy_) return false;
  ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(BusyArrowCursor)));
  return true;
}

bool Win32Window::LockedEditMessage(const Control& control, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_SETFOCUS: {
      // The focus goes back where it came from, or to the window itself.
      HWND previous = reinterpret_cast<HWND>(wParam);
      const bool ours = previous != nullptr && previous != control.window &&
                        (previous == window_.Get() || ::IsChild(window_.Get(), previous));
      ::SetFocus(ours ? previous : window_.Get());
      return true;
    }
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(ArrowCursor)));  // no text cursor
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_CONTEXTMENU:
      // No selecting, no caret, no menu of its own.
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK Win32Window::TabsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
  switch (message) {
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, &Win32Window::TabsProc, TabsSubclassId);
      break;
    // The page's controls tell their parent, the tab control, what happens to them and
    // ask it for their colours: the window answers.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->hwndFrom != window) {
        return ::SendMessageW(reinterpret_cast<HWND>(data), message, wParam, lParam);
      }
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

Text Win32Window::GetText(std::string_view name) const {
  for (const ControlKind kind : {ControlKind::EditBox, ControlKind::Button, ControlKind::CheckBox}) {
    if (const Control* control = Find(name, kind)) return Narrow(WindowText(control->window));
  }
  return {};
}

void Win32Window::SetText(std::string_view name, const Text& text) {
  for (const ControlKind kind : {ControlKind::EditBox, ControlKind::Button, ControlKind::CheckBox}) {
    if (const Control* control = Find(name, kind)) {
      ::SetWindowTextW(control->window, Wide(text).c_str());
      return;
    }
  }
}

std::u32string Win32Window::CharactersLost(std::string_view name) const {
  const Control* edit = Find(name, ControlKind::EditBox);
  if (edit == nullptr) return {};
  const std::wstring text = WindowText(edit->window);
  return CharactersGbkLacks(std::u16string(text.begin(), text.end()));
}

bool Win32Window::IsChecked(std::string_view name) const {
  const Control* box = Find(name, ControlKind::CheckBox);
  return box != nullptr && ::SendMessageW(box->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Window::SetEnabled(std::string_view name, bool enabled) {
  const auto found = controls_.find(name);
  if (found == controls_.end() || found->second.window == nullptr) return;
  HWND control = found->second.window;
  if (enabled) {
    ::EnableWindow(control, TRUE);
    return;
  }
  // The focus moves on to the next tab stop, as if Tab had been pressed.
  HWND focused = ::GetFocus();
  const bool hadFocus = focused == control || ::IsChild(control, focused);
  const std::vector<HWND> stops = TabStops();
  ::EnableWindow(control, FALSE);
  if (!hadFocus) return;
  const auto at = std::find(stops.begin(), stops.end(), control);
  for (std::size_t step = 1; at != stops.end() && step < stops.size(); ++step) {
    HWND next = stops[(static_cast<std::size_t>(at - stops.begin()) + step) % stops.size()];
    if (::IsWindowEnabled(next)) {
      ::SetFocus(next);
      return;
    }
  }
  ::SetFocus(window_.Get());
}

void Win32Window::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  // The pointer changes at once when it is over the window, not at its next move.
  POINT at{};
  if (::GetCursorPos(&at)) {
    HWND under = ::WindowFromPoint(at);
    if (under == window_.Get() || ::IsChild(window_.Get(), under)) {
      ::SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
  }
}

Status Win32Window::SetPicture(std::string_view name, Bytes bytes) {
  const Control* picture = Find(name, ControlKind::PictureBox);
  if (picture == nullptr) return NoPictureArea(name);
  const bool given = !bytes.empty();
  SetPictureAreaBytes(picture->window, std::move(bytes));
  if (given && !PictureAreaHoldsPicture(picture->window)) return NotAPicture();
  return {};
}

Bytes Win32Window::Picture(std::string_view name) const {
  const Control* picture = Find(name, ControlKind::PictureBox);
  return picture != nullptr ? PictureAreaBytes(picture->window) : Bytes{};
}

void Win32Window::RemoveAllRows(std::string_view name) {
  if (const Control* list = Find(name, ControlKind::ListView)) {
    const bool before = std::exchange(quiet_, true);
    ::SendMessageW(list->window, LVM_DELETEALLITEMS, 0, 0);
    quiet_ = before;
  }
}

int Win32Window::AppendRow(std::string_view name) {
  const Control* list = Find(name, ControlKind::ListView);
  if (list == nullptr) return -1;
  const bool before = std::exchange(quiet_, true);
  const int row = ListAppendRow(list->window);
  quiet_ = before;
  return row;
}

int Win32Window::RowCount(std::string_view name) const {
  const Control* list = Find(name, ControlKind::ListView);
  return list != nullptr ? ListRowCount(list->window) : 0;
}

void Win32Window::SetCell(std::string_view name, int row, int column, const Text& text) {
  if (const Control* list = Find(name, ControlKind::ListView)) ListSetCell(list->window, row, column, text);
}

Text Win32Window::Cell(std::string_view name, int row, int column) const {
  const Control* list = Find(name, ControlKind::ListView);
  return list != nullptr ? ListCell(list->window, row, column) : Text{};
}

int Win32Window::Selection(std::string_view name) const {
  const Control* list = Find(name, ControlKind::ListView);
  return list != nullptr ? ListSelection(list->window) : -1;
}

void Win32Window::SetSelection(std::string_view name, int row) {
  if (const Control* list = Find(name, ControlKind::ListView)) {
    const bool before = std::exchange(quiet_, true);
    ListSelect(list->window, row);
    quiet_ = before;
  }
}

void Win32Window::Created() {
  RaiseCreated();
  if (!window_) return;
  for (const auto& [name, control] : controls_) {
    const int interval = control.definition->intervalMs;
    if (control.definition->kind == ControlKind::Timer && interval > 0) {
      ::SetTimer(window_.Get(), static_cast<UINT_PTR>(control.id), static_cast<UINT>(interval), nullptr);
    }
  }
}

void Win32Window::Show() {
  Created();
  if (!window_ || open_) return;
  open_ = true;
  modal_ = false;
  shown_.Opened();
  ::ShowWindow(window_.Get(), SW_SHOWNORMAL);
  ::UpdateWindow(window_.Get());
}

void Win32Window::RunModal() {
  Created();
  if (!window_ || open_) return;
  open_ = true;
  modal_ = true;
  const OtherWindowsDisabled others(window_.Get());
  ::ShowWindow(window_.Get(), SW_SHOWNORMAL);
  ::UpdateWindow(window_.Get());
  ::SetForegroundWindow(window_.Get());
  while (open_ && PumpMessage()) {
  }
  // The program is ending (WM_QUIT): the window closes with the loop.
  if (open_) Finish();
  modal_ = false;
}

void Win32Window::Close() { Finish(); }

bool Win32Window::ChooseSaveFile(const Text& title, const Path& folder, const Text& name, Path* chosen) {
  std::wstring file = Path::FromGbk(name).Native();
  const std::size_t dot = file.rfind(L'.');
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : file.substr(dot + 1);
  // Pairs of a label and its pattern, ended by an empty pair.
  std::wstring filter;
  if (!extension.empty()) filter += L"*." + extension + L'\0' + L"*." + extension + L'\0';
  filter += std::wstring(L"*.*") + L'\0' + L"*.*" + L'\0' + L'\0';
  file.resize(std::max<std::size_t>(file.size() + 1, 32768), L'\0');
  const std::wstring caption = Wide(title);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_.Get();
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.Empty() ? nullptr : folder.Native().c_str();
  dialog.lpstrTitle = caption.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The program's current directory stays what it was.
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                 OFN_NOREADONLYRETURN;
  if (!::GetSaveFileNameW(&dialog)) return false;
  *chosen = Path(std::wstring(file.c_str()));
  return true;
}

void Win32Window::Finish() {
  if (!window_) return;
  for (const auto& [name, control] : controls_) {
    if (control.definition->kind == ControlKind::Timer) ::KillTimer(window_.Get(), static_cast<UINT_PTR>(control.id));
  }
  ::ShowWindow(window_.Get(), SW_HIDE);
  if (!open_) return;
  open_ = false;
  if (modal_) {
    // Wakes the modal loop, which looks at open_ after each message.
    ::PostMessageW(window_.Get(), WM_NULL, 0, 0);
  } else {
    shown_.Closed();
  }
}

}  // namespace signmaker::platform::win32
