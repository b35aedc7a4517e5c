/*
 * Builds a top-level window and its controls from a WindowDef, and routes the window system's
 * messages to handlers the program registers by control name. FormProc finds the Win32Window
 * through the pointer stored at WM_NCCREATE and hands messages to HandleFormMessage. That function
 * looks controls up by command or timer identifier and runs the matching handler through Run. Each
 * control window is subclassed with ControlProc, whose data points at its entry in controls_; a
 * tab control is also subclassed with TabsProc, which forwards its pages' messages to the form.
 * Show and RunModal first run the created handler and start the timers, and Finish hides the
 * window, stops the timers and either ends the modal loop or tells ShownWindows.
 */
#include "platform/win32/win32_window.h"

#include <commctrl.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/picture_limits.h"
#include "platform/win32/win32_controls.h"
#include "platform/win32/win32_list.h"
#include "platform/win32/win32_picture.h"
#include "platform/win32/wide_text.h"

namespace signmaker::platform::win32 {
namespace {

// Identifiers follow the order of insertion: the first recorded control gets 1000 and the third
// 1002. A timer's identifier is also its SetTimer identifier, which is how WM_TIMER finds it.
constexpr int FirstControlId = 1000;
// Two distinct subclass identifiers let a tab control carry ControlProc and TabsProc at the same
// time.
constexpr UINT_PTR ControlSubclassId = 1;
constexpr UINT_PTR TabsSubclassId = 2;
// Posted to the form when a list's focused row moved; wParam is the list's identifier.
constexpr UINT RowFocusedMessage = WM_APP + 1;

// The frame of the program's windows: a caption with the system menu and the minimise
// button, a fixed border.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

COLORREF ToColorRef(const Colour& colour) { return RGB(colour.red, colour.green, colour.blue); }

// GetClassNameW cuts a longer class name to the buffer, and a name cut short cannot equal
// FormClass.
bool IsForm(HWND window) {
  wchar_t name[64] = {};
  return window != nullptr && ::GetClassNameW(window, name, 64) > 0 && std::wcscmp(name, FormClass) == 0;
}

std::wstring WindowText(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // One extra character is allocated for the terminator, and the result is trimmed to the count
  // actually copied.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

// Disables the thread's other enabled top-level windows for as long as it lives, so that
// a modal window is modal to the whole program.
class OtherWindowsDisabled {
 public:
  // Only this thread's top-level windows are enumerated; each one goes to DisableOne with this
  // object as its context.
  explicit OtherWindowsDisabled(HWND modal) : modal_(modal) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(this));
  }
  // Only the windows disabled here are enabled again, skipping any destroyed since, so a window
  // that was already disabled stays disabled.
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
    // Hidden windows and windows that were already disabled are left alone and not recorded.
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
  // An already registered class counts as success, so this can be called before every window.
  if (::GetClassInfoExW(instance, FormClass, &windowClass)) return true;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Win32Window::FormProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  // The system-colour convention is a colour index plus one, not a brush that the class would own.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = FormClass;
  return ::RegisterClassExW(&windowClass) != 0;
}

bool PumpMessage() {
  MSG message{};
  // GetMessageW returns 0 for WM_QUIT and -1 on error, and both end the loop. Posting the quit
  // code again lets an outer loop that is still waiting see WM_QUIT as well.
  if (::GetMessageW(&message, nullptr, 0, 0) <= 0) {
    ::PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  // Messages are routed by their top-level ancestor, so Tab and the arrows in any control of a
  // form move between that form's tab stops. IsDialogMessageW then consumes the message.
  HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (IsForm(root) && ::IsDialogMessageW(root, &message)) return true;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
  return true;
}

Win32Window::Win32Window(const WindowDef& definition, ShownWindows& shown) : shown_(shown) {
  Build(definition);
}

// Only a modeless window that is still open reports Closed, matching the single Opened in Show;
// RunModal never calls Opened.
Win32Window::~Win32Window() {
  if (open_ && !modal_) shown_.Closed();
}

void Win32Window::Build(const WindowDef& definition) {
  // The default font exists before any control is built, so AddControl can always fall back on it.
  defaultFont_.Reset(CreateDefaultFont());
  const std::wstring title = Wide(definition.title);
  // The definition's size is the window's outer size, frame and caption included.
  window_.Reset(::CreateWindowExW(WS_EX_CONTROLPARENT, FormClass, title.c_str(), FormStyle, definition.x,
                                  definition.y, definition.width, definition.height, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), this));
  // If creation failed, no controls are built, and every later call sees window_ as null.
  if (!window_) return;
  for (const ControlDef& control : definition.controls) AddControl(control);
}

void Win32Window::AddControl(const ControlDef& definition) {
  Control control;
  control.owner = this;
  control.name = definition.name;
  control.kind = definition.kind;
  control.id = FirstControlId + static_cast<int>(controls_.size());
  control.multiLine = definition.multiLine;
  control.handCursor = definition.handCursor;
  control.intervalMs = definition.intervalMs;
  // A timer gets no child window; it lives only in controls_ and is started in Created.
  if (definition.kind == ControlKind::Timer) {
    controls_.emplace(control.name, std::move(control));
    return;
  }

  // A control of the tab's page has the tab control as parent and its position in the
  // tab control's client area, as any child has in its parent's.
  HWND parent = window_.Get();
  // Find only sees controls already added, so a page's controls must come after their tab control;
  // otherwise the form becomes their parent.
  if (!definition.parent.empty()) {
    if (const Control* tabs = Find(definition.parent, ControlKind::TabControl)) parent = tabs->window;
  }
  HFONT font = defaultFont_.Get();
  // Fonts are cached by pixel height: the first control asking for 16 pixels creates that font and
  // later ones reuse it. A failed creation falls back to the default font and is retried at the
  // next request.
  if (definition.fontPixels > 0) {
    UniqueFont& sized = cjkFonts_[definition.fontPixels];
    if (!sized) sized.Reset(CreateCjkFont(definition.fontPixels));
    if (sized) font = sized.Get();
  }
  control.window = CreateControlWindow(definition, parent, control.id, font);
  // A control whose window could not be made is not recorded, and the next control reuses its
  // identifier.
  if (control.window == nullptr) return;
  // The colours of the controls that ask their parent for them (the picture area does so
  // for its background as a static control would).
  if (definition.kind == ControlKind::EditBox || definition.kind == ControlKind::CheckBox ||
      definition.kind == ControlKind::PictureBox) {
    if (definition.textColour) control.textColour = ToColorRef(*definition.textColour);
    if (definition.backColour) {
      control.backColour = ToColorRef(*definition.backColour);
      // The brush is owned by the Control, so it stays valid for as long as Colours can hand it
      // out.
      control.backBrush.Reset(::CreateSolidBrush(*control.backColour));
    }
  }
  auto [placed, added] = controls_.emplace(control.name, std::move(control));
  // With a duplicate name the first control is kept, and the new one is neither recorded nor
  // subclassed.
  if (!added) return;
  Control& kept = placed->second;
  ::SetWindowSubclass(kept.window, &Win32Window::ControlProc, ControlSubclassId,
                      reinterpret_cast<DWORD_PTR>(&kept));
  // TabsProc gets the form's handle as its data, so it can forward the page controls' messages
  // there.
  if (kept.kind == ControlKind::TabControl) {
    ::SetWindowSubclass(kept.window, &Win32Window::TabsProc, TabsSubclassId,
                        reinterpret_cast<DWORD_PTR>(window_.Get()));
  }
}

const Win32Window::Control* Win32Window::Find(std::string_view name, ControlKind kind) const {
  const auto found = controls_.find(name);
  // The kind must match as well as the name, so asking for a list under a button's name gives
  // null.
  if (found == controls_.end() || found->second.kind != kind) return nullptr;
  // A non-timer without a window counts as absent.
  if (kind != ControlKind::Timer && found->second.window == nullptr) return nullptr;
  return &found->second;
}

// This is a linear search. Identifiers among recorded controls are unique, because each comes from
// the map's size at the moment of insertion.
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

// Unlike Find, any kind matches; a timer yields null.
HWND Win32Window::ControlHandle(std::string_view control) const {
  const auto found = controls_.find(control);
  return found != controls_.end() ? found->second.window : nullptr;
}

template <typename Key>
void Win32Window::Run(const std::map<Key, std::function<void()>, std::less<>>& handlers, const Key& key) {
  const auto found = handlers.find(key);
  // An empty function registered under the key counts as no handler.
  if (found == handlers.end() || !found->second) return;
  // A copy, so that a handler may replace itself while it runs. Nothing thrown may
  // unwind through the window system's frames.
  try {
    const std::function<void()> handler = found->second;
    handler();
  } catch (...) {
  }
}

LRESULT CALLBACK Win32Window::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message that carries the creation parameter. Storing it here lets
  // every later message find the owner.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // The pointer is cleared at the window's last message, so nothing reached afterwards reads it.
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
      // Only clicks from buttons and check boxes run a handler; every other command is still
      // answered with 0.
      if (HIWORD(wParam) == BN_CLICKED) {
        const Control* control = FindById(LOWORD(wParam));
        if (control != nullptr &&
            (control->kind == ControlKind::Button || control->kind == ControlKind::CheckBox)) {
          Run(clicked_, control->name);
        }
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only list-view item changes are acted on; every notification returns 0 without reaching
      // DefWindowProcW.
      if (header->code == LVN_ITEMCHANGED) ListChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
      return 0;
    }
    case RowFocusedMessage:
      // The list is found by the identifier ListChanged posted in wParam.
      if (const Control* list = FindById(static_cast<int>(wParam))) Run(rowFocused_, list->name);
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return Colours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message, wParam, lParam);
    case WM_TIMER:
      // wParam is the control identifier that Created gave to SetTimer.
      if (const Control* timer = FindById(static_cast<int>(wParam));
          timer != nullptr && timer->kind == ControlKind::Timer) {
        Run(timers_, timer->name);
      }
      return 0;
    case WM_ACTIVATE:
      // The control that had the focus when the window was left gets it back; the
      // first tab stop when there is none.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = ::GetFocus();
        if (focused != nullptr && ::IsChild(window, focused)) focusBefore_ = focused;
      } else if (HIWORD(wParam) == 0) {
        HWND next = focusBefore_ != nullptr && ::IsWindow(focusBefore_) && ::IsChild(window, focusBefore_)
                        ? focusBefore_
                        : ::GetNextDlgTabItem(window, nullptr, FALSE);
        if (next != nullptr) ::SetFocus(next);
      }
      return 0;
    case WM_CLOSE:
      // Closing only hides the window; the window is destroyed with the Win32Window itself.
      Finish();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::Colours(HDC dc, HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  const Control* control = FindByWindow(child);
  // Controls without colours of their own get the standard answer unchanged.
  if (control == nullptr || (!control->textColour && !control->backColour)) {
    return ::DefWindowProcW(window_.Get(), message, wParam, lParam);
  }
  // The standard answer is taken first so the system prepares the device context, and the
  // control's text colour is laid over it. With a back colour, the control's own brush replaces
  // the system brush.
  const LRESULT standard = ::DefWindowProcW(window_.Get(), message, wParam, lParam);
  if (control->textColour) ::SetTextColor(dc, *control->textColour);
  if (!control->backColour) return standard;
  ::SetBkColor(dc, *control->backColour);
  return reinterpret_cast<LRESULT>(control->backBrush.Get());
}

void Win32Window::ListChanged(const NMLISTVIEW& change) {
  // quiet_ drops changes caused by the program's own list calls. Only a row that gains the focus
  // is reported, not one that keeps or loses it.
  if (quiet_ || change.iItem < 0 || (change.uChanged & LVIF_STATE) == 0) return;
  if ((change.uNewState & LVIS_FOCUSED) == 0 || (change.uOldState & LVIS_FOCUSED) != 0) return;
  // The handler runs once the list has finished the change, when the newly focused row
  // is the selected one too.
  ::PostMessageW(window_.Get(), RowFocusedMessage, static_cast<WPARAM>(change.hdr.idFrom), 0);
}

LRESULT CALLBACK Win32Window::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data) {
  const auto* control = reinterpret_cast<const Control*>(data);
  // At WM_NCDESTROY the subclass is removed and the message goes straight on, so ControlMessage
  // never runs for it.
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, &Win32Window::ControlProc, ControlSubclassId);
  } else if (control->owner->ControlMessage(*control, message, wParam, lParam)) {
    return TRUE;
  }
  LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
  // Tab leaves a multi-line box instead of going into its text.
  if (message == WM_GETDLGCODE && control->kind == ControlKind::EditBox && control->multiLine) {
    // DLGC_WANTTAB is always dropped, and DLGC_WANTMESSAGE only for a Tab key-down.
    // IsDialogMessageW then moves the focus, while other keys still reach the box.
    result &= ~static_cast<LRESULT>(DLGC_WANTTAB);
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB) result &= ~DLGC_WANTMESSAGE;
  }
  return result;
}

bool Win32Window::ControlMessage(const Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETCURSOR:
      // The hand over the control's own area; its header and the like keep theirs.
      if (control.handCursor && LOWORD(lParam) == HTCLIENT &&
          reinterpret_cast<HWND>(wParam) == control.window) {
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // the hand
        // ControlProc answers TRUE, which stops the control from setting its own cursor
        // afterwards.
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // The handler runs first; the press then has its usual effect on the box.
      if (control.kind == ControlKind::EditBox) {
        const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
        // A left press and a left double click map to the same key, so one OnMousePressed handler
        // for Left answers both.
        Run(pressed_, std::pair(control.name, left ? MouseButton::Left : MouseButton::Right));
      }
      return false;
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
      // A WM_NOTIFY sent by the tab control itself is not forwarded; it goes to the tab control's
      // own procedure.
      if (message != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lParam)->hwndFrom != window) {
        // The form's answer, such as the brush from Colours, becomes the tab control's answer to
        // its child.
        return ::SendMessageW(reinterpret_cast<HWND>(data), message, wParam, lParam);
      }
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

Text Win32Window::GetText(std::string_view name) const {
  // The first of these kinds that has a control by that name wins; any other name gives empty
  // text.
  for (const ControlKind kind : {ControlKind::EditBox, ControlKind::Button, ControlKind::CheckBox}) {
    if (const Control* control = Find(name, kind)) return Narrow(WindowText(control->window));
  }
  return {};
}

void Win32Window::SetText(std::string_view name, const Text& text) {
  // A name matching none of these kinds changes nothing.
  for (const ControlKind kind : {ControlKind::EditBox, ControlKind::Button, ControlKind::CheckBox}) {
    if (const Control* control = Find(name, kind)) {
      ::SetWindowTextW(control->window, Wide(text).c_str());
      return;
    }
  }
}

bool Win32Window::IsChecked(std::string_view name) const {
  const Control* box = Find(name, ControlKind::CheckBox);
  return box != nullptr && ::SendMessageW(box->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

Status Win32Window::SetPicture(std::string_view name, Bytes bytes) {
  const Control* picture = Find(name, ControlKind::PictureBox);
  if (picture == nullptr) return NoPictureArea(name);
  // This is read before bytes is moved away. An empty byte string is still passed on but never
  // reported as NotAPicture.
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
    // The previous value is restored afterwards rather than cleared, so nested quiet calls stay
    // quiet.
    const bool before = std::exchange(quiet_, true);
    ::SendMessageW(list->window, LVM_DELETEALLITEMS, 0, 0);
    quiet_ = before;
  }
}

int Win32Window::AppendRow(std::string_view name) {
  const Control* list = Find(name, ControlKind::ListView);
  if (list == nullptr) return -1;
  // Appending a row can change the list's state; quiet_ keeps that from reaching the row-focused
  // handler.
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
  // -1 when the name is no list.
  return list != nullptr ? ListSelection(list->window) : -1;
}

void Win32Window::SetSelection(std::string_view name, int row) {
  if (const Control* list = Find(name, ControlKind::ListView)) {
    // A selection made by the program does not run the row-focused handler.
    const bool before = std::exchange(quiet_, true);
    ListSelect(list->window, row);
    quiet_ = before;
  }
}

void Win32Window::OnCreated(std::function<void()> handler) { created_ = std::move(handler); }

void Win32Window::OnClicked(std::string_view button, std::function<void()> handler) {
  // Registering again under the same name replaces the earlier handler; the same holds for every
  // On method below.
  clicked_.insert_or_assign(Text(button), std::move(handler));
}

void Win32Window::OnMousePressed(std::string_view control, MouseButton button,
                                 std::function<void()> handler) {
  pressed_.insert_or_assign(std::pair(Text(control), button), std::move(handler));
}

void Win32Window::OnRowFocused(std::string_view list, std::function<void()> handler) {
  rowFocused_.insert_or_assign(Text(list), std::move(handler));
}

void Win32Window::OnTimer(std::string_view timer, std::function<void()> handler) {
  timers_.insert_or_assign(Text(timer), std::move(handler));
}

void Win32Window::Created() {
  // The created handler runs once, on the first Show or RunModal; the timers are started again on
  // every call.
  if (!createdRan_) {
    createdRan_ = true;
    if (created_) {
      try {
        const std::function<void()> handler = created_;
        handler();
      } catch (...) {
      }
    }
  }
  // Timers need the window's handle, so a window that failed to build starts none.
  if (!window_) return;
  for (const auto& [name, control] : controls_) {
    // A timer whose interval is zero or negative is never started. SetTimer with an existing
    // identifier resets that timer, so a second Show restarts timers rather than doubling them.
    if (control.kind == ControlKind::Timer && control.intervalMs > 0) {
      ::SetTimer(window_.Get(), static_cast<UINT_PTR>(control.id), static_cast<UINT>(control.intervalMs),
                 nullptr);
    }
  }
}

void Win32Window::Show() {
  Created();
  // Showing a window that is already open, or one that failed to build, does nothing more.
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
  // Declared after open_ is set and destroyed when the function returns, after Finish, so the
  // other windows are enabled again only once this one is hidden.
  const OtherWindowsDisabled others(window_.Get());
  ::ShowWindow(window_.Get(), SW_SHOWNORMAL);
  ::UpdateWindow(window_.Get());
  ::SetForegroundWindow(window_.Get());
  // Messages are pumped until Finish clears open_ or WM_QUIT arrives; the WM_NULL that Finish
  // posts makes sure the wait ends.
  while (open_ && PumpMessage()) {
  }
  // The program is ending (WM_QUIT): the window closes with the loop.
  if (open_) Finish();
  modal_ = false;
}

void Win32Window::Close() { Finish(); }

void Win32Window::Finish() {
  if (!window_) return;
  for (const auto& [name, control] : controls_) {
    // Every timer is stopped, whether or not it was started.
    if (control.kind == ControlKind::Timer) ::KillTimer(window_.Get(), static_cast<UINT_PTR>(control.id));
  }
  ::ShowWindow(window_.Get(), SW_HIDE);
  // Hiding and stopping timers happen even for a window that was never opened; only the
  // bookkeeping below needs open_.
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
