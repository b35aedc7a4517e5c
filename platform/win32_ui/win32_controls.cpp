#include "platform/win32_ui/win32_controls.h"

#include <commctrl.h>

#include <string>

#include "platform/win32/wide_text.h"
#include "platform/win32_ui/win32_list.h"
#include "platform/win32_ui/win32_picture.h"

namespace signmaker::platform::win32 {
namespace {

struct WindowKind {
  const wchar_t* className;
  DWORD style;
  DWORD extendedStyle;
};

DWORD EditStyle(const ControlDef& control) {
  DWORD style = control.multiLine ? ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL : ES_AUTOHSCROLL;
  if (control.centred) style |= ES_CENTER;
  if (IsLockedEdit(control)) style |= ES_READONLY;
  return style;
}

WindowKind KindOf(const ControlDef& control) {
  switch (control.kind) {
    case ControlKind::CheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX, 0};
    case ControlKind::TabControl:
      // The tab control is the parent of the page's controls: it leaves their area to
      // them and lets the dialog keys walk through them.
      return {WC_TABCONTROLW, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT};
    case ControlKind::ListView:
      return {WC_LISTVIEWW, ReportListStyle(control), control.sunkenBorder ? WS_EX_CLIENTEDGE : 0u};
    case ControlKind::PictureBox:
      return {PictureAreaClass, 0, 0};
    case ControlKind::EditBox:
      // The locked box (the status line) is flat: its text fills it from edge to edge.
      return {L"EDIT", EditStyle(control), IsLockedEdit(control) ? 0u : WS_EX_CLIENTEDGE};
    case ControlKind::Button:
      return {L"BUTTON", BS_PUSHBUTTON, 0};
    case ControlKind::Timer:
      break;
  }
  return {nullptr, 0, 0};
}

}  // namespace

bool IsLockedEdit(const ControlDef& control) { return control.kind == ControlKind::EditBox && !control.enabled; }

HWND CreateControlWindow(const ControlDef& control, HWND parent, int id) {
  const WindowKind kind = KindOf(control);
  if (kind.className == nullptr) return nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE | kind.style;
  const bool locked = IsLockedEdit(control);
  if (control.tabStop && !locked) style |= WS_TABSTOP;
  if (!control.enabled && !locked) style |= WS_DISABLED;
  const bool captioned = control.kind == ControlKind::Button || control.kind == ControlKind::CheckBox ||
                         control.kind == ControlKind::EditBox;
  const std::wstring text = captioned ? Wide(control.text) : std::wstring();
  HWND window = ::CreateWindowExW(kind.extendedStyle, kind.className, text.c_str(), style, control.x,
                                  control.y, control.width, control.height, parent,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  ::GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return nullptr;

  if (control.kind == ControlKind::TabControl) {
    std::wstring title = Wide(control.text);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    ::SendMessageW(window, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  } else if (control.kind == ControlKind::ListView) {
    SetUpReportList(window, control);
  } else if (control.kind == ControlKind::CheckBox) {
    ::SendMessageW(window, BM_SETCHECK, control.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  } else if (control.kind == ControlKind::EditBox && control.multiLine) {
    // A new text may be as long as the user likes.
    ::SendMessageW(window, EM_SETLIMITTEXT, 0, 0);
  }
  return window;
}

HFONT CreateCjkFont(int pixels) {
  // A negative height asks for the character height rather than the cell height; the
  // empty face name lets the system choose its default face for the character set.
  return ::CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"");
}

}  // namespace signmaker::platform::win32
