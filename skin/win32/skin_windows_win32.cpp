#include "skin/win32/skin_windows_win32.h"

#include <commctrl.h>

#include <cwchar>
#include <optional>
#include <string>

#include "platform/win32/win32_handle.h"

namespace signmaker::skin::win32 {
namespace {

using platform::win32::UniqueGdiObject;

// Window properties: a window whose children's colours the skin answers, a push button
// that the skin draws, and such a button under the mouse.
constexpr wchar_t ParentProperty[] = L"SkinParent";
constexpr wchar_t ButtonProperty[] = L"SkinButton";
constexpr wchar_t HotProperty[] = L"SkinHot";

// Selects an object into a device context for as long as it lives.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), before_(::SelectObject(dc, object)) {}
  ~Selected() { ::SelectObject(dc_, before_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ before_;
};

// The theme in force and the brushes made from it; they live as long as the process,
// since the skinned windows may paint until its end.
struct Skin {
  Theme theme;
  UniqueGdiObject<HBRUSH> window, base;
  HHOOK hook = nullptr;
};

Skin& Current() {
  static Skin skin;
  return skin;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  const int length = ::GetClassNameW(window, name, 64);
  return std::wstring(name, length > 0 ? static_cast<std::size_t>(length) : 0);
}

bool IsPushButton(HWND window) {
  const LONG type = ::GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void Fill(HDC dc, const RECT& area, COLORREF colour) {
  ::SetBkColor(dc, colour);
  ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

// Fills `area` top to bottom from `top` through `middle` (halfway) to `bottom`.
void FillGradient(HDC dc, const RECT& area, COLORREF top, COLORREF middle, COLORREF bottom) {
  const int height = area.bottom - area.top;
  if (height <= 0) return;
  for (int y = 0; y < height; ++y) {
    const int at = y * 512 / height;  // 0..511
    const COLORREF colour = at < 256 ? Blend(top, middle, at) : Blend(middle, bottom, at - 256);
    const RECT line{area.left, area.top + y, area.right, area.top + y + 1};
    Fill(dc, line, colour);
  }
}

void Frame(HDC dc, const RECT& area, COLORREF colour) {
  Fill(dc, RECT{area.left, area.top, area.right, area.top + 1}, colour);
  Fill(dc, RECT{area.left, area.bottom - 1, area.right, area.bottom}, colour);
  Fill(dc, RECT{area.left, area.top, area.left + 1, area.bottom}, colour);
  Fill(dc, RECT{area.right - 1, area.top, area.right, area.bottom}, colour);
}

HFONT FontOf(HWND window) {
  auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
  return font != nullptr ? font : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

std::wstring TextOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

// True when a colour answer is the system's own, one that the program did not choose.
bool IsSystemBrush(LRESULT brush) {
  if (brush == 0) return true;
  for (const int index : {COLOR_WINDOW, COLOR_BTNFACE, COLOR_3DFACE, COLOR_WINDOWFRAME}) {
    if (brush == reinterpret_cast<LRESULT>(::GetSysColorBrush(index))) return true;
  }
  return false;
}

// Push buttons: amber, rounded, white bold text; lighter under the mouse, darker pressed.
void DrawButton(const DRAWITEMSTRUCT& item) {
  const Theme& theme = Current().theme;
  HDC dc = item.hDC;
  const RECT area = item.rcItem;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const bool hot = ::GetPropW(item.hwndItem, HotProperty) != nullptr;

  Fill(dc, area, theme.window);
  UniqueGdiObject<HRGN> shape(::CreateRoundRectRgn(area.left, area.top, area.right + 1, area.bottom + 1, 10, 10));
  ::SelectClipRgn(dc, shape.Get());
  const COLORREF amber = theme.highlight;
  if (disabled) {
    Fill(dc, area, theme.disabledButton);
  } else if (pressed) {
    FillGradient(dc, area, Blend(amber, RGB(0, 0, 0), 40), Blend(amber, RGB(0, 0, 0), 20), amber);
  } else {
    const int lift = hot ? 90 : 50;
    FillGradient(dc, area, Blend(amber, RGB(255, 255, 255), lift), Blend(amber, RGB(255, 255, 255), lift / 3),
                 Blend(amber, RGB(0, 0, 0), hot ? 10 : 30));
  }
  ::SelectClipRgn(dc, nullptr);
  const COLORREF border = disabled  ? theme.midlight
                          : focused ? Blend(amber, RGB(255, 255, 255), 180)
                                    : Blend(amber, RGB(0, 0, 0), 110);
  UniqueGdiObject<HBRUSH> borderBrush(::CreateSolidBrush(border));
  ::FrameRgn(dc, shape.Get(), borderBrush.Get(), 1, 1);

  LOGFONTW bold{};
  ::GetObjectW(FontOf(item.hwndItem), sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  UniqueGdiObject<HFONT> font(::CreateFontIndirectW(&bold));
  const Selected withFont(dc, font.Get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, disabled ? theme.disabledText : theme.highlightedText);
  RECT textArea = area;
  if (pressed) ::OffsetRect(&textArea, 0, 1);
  std::wstring text = TextOf(item.hwndItem);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textArea,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Tab controls: graphite tabs with an amber top edge on the selected one, a thin frame
// round the page.
void PaintTabs(HWND tabs) {
  const Theme& theme = Current().theme;
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(tabs, &paint);
  RECT client{};
  ::GetClientRect(tabs, &client);
  Fill(dc, client, theme.window);
  RECT page = client;
  ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  ::InflateRect(&page, 2, 2);
  Frame(dc, page, theme.midlight);

  const Selected withFont(dc, FontOf(tabs));
  ::SetBkMode(dc, TRANSPARENT);
  const int count = static_cast<int>(::SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  const int selected = static_cast<int>(::SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  for (int i = 0; i < count; ++i) {
    RECT tab{};
    ::SendMessageW(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&tab));
    const bool current = i == selected;
    if (current) tab.top -= 2;
    Fill(dc, tab, current ? theme.window : theme.mid);
    Frame(dc, tab, theme.midlight);
    if (current) Fill(dc, RECT{tab.left, tab.top, tab.right, tab.top + 2}, theme.highlight);
    wchar_t text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    ::SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
    ::SetTextColor(dc, current ? theme.highlightedText : theme.windowText);
    ::DrawTextW(dc, text, -1, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  ::EndPaint(tabs, &paint);
}

// List headers: graphite sections with an amber line beneath.
LRESULT DrawHeader(const NMCUSTOMDRAW& draw) {
  const Theme& theme = Current().theme;
  auto paintSection = [&](const RECT& area) {
    FillGradient(draw.hdc, area, theme.light, Blend(theme.light, theme.mid, 128), theme.mid);
    Fill(draw.hdc, RECT{area.left, area.bottom - 2, area.right, area.bottom},
         Blend(theme.highlight, RGB(255, 255, 255), 20));
  };
  switch (draw.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT: {
      HWND header = draw.hdr.hwndFrom;
      paintSection(draw.rc);
      Fill(draw.hdc, RECT{draw.rc.right - 1, draw.rc.top, draw.rc.right, draw.rc.bottom - 2}, theme.dark);
      wchar_t text[256] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT;
      item.pszText = text;
      item.cchTextMax = 256;
      ::SendMessageW(header, HDM_GETITEMW, draw.dwItemSpec, reinterpret_cast<LPARAM>(&item));
      const Selected withFont(draw.hdc, FontOf(header));
      ::SetBkMode(draw.hdc, TRANSPARENT);
      ::SetTextColor(draw.hdc, theme.buttonText);
      RECT textArea = draw.rc;
      textArea.left += 6;
      textArea.right -= 4;
      ::DrawTextW(draw.hdc, text, -1, &textArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
      return CDRF_SKIPDEFAULT;
    }
    case CDDS_POSTPAINT: {
      // The stretch right of the last section.
      HWND header = draw.hdr.hwndFrom;
      RECT rest{};
      ::GetClientRect(header, &rest);
      const int count = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        RECT section{};
        ::SendMessageW(header, HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&section));
        if (section.right > rest.left) rest.left = section.right;
      }
      if (rest.left < rest.right) paintSection(rest);
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// List rows: the selected row in amber whether the list has the focus or not.
LRESULT DrawListRow(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const auto row = static_cast<WPARAM>(draw.nmcd.dwItemSpec);
      if (::SendMessageW(draw.nmcd.hdr.hwndFrom, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) {
        draw.nmcd.uItemState &= ~CDIS_SELECTED;
        draw.clrText = Current().theme.highlightedText;
        draw.clrTextBk = Current().theme.highlight;
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// A sunken border drawn flat: a graphite frame, amber round a box with the focus.
void PaintFrame(HWND window) {
  if ((::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0) return;
  HDC dc = ::GetWindowDC(window);
  if (dc == nullptr) return;
  RECT outer{};
  ::GetWindowRect(window, &outer);
  ::OffsetRect(&outer, -outer.left, -outer.top);
  const Theme& theme = Current().theme;
  Frame(dc, outer, ::GetFocus() == window ? theme.highlight : theme.midlight);
  ::InflateRect(&outer, -1, -1);
  Frame(dc, outer, theme.dark);
  ::ReleaseDC(window, dc);
}

// The messages of a parent whose children the skin colours and draws.
std::optional<LRESULT> AnswerParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Skin& skin = Current();
  switch (message) {
    case WM_ERASEBKGND:
      if (::GetParent(window) == nullptr || (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0) {
        RECT client{};
        ::GetClientRect(window, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, skin.window.Get());
        return 1;
      }
      return std::nullopt;
    case WM_CTLCOLORDLG:
      return reinterpret_cast<LRESULT>(skin.window.Get());
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: {
      // Colours that the window itself chose stay; the system's own become the theme's.
      const LRESULT chosen = ::DefSubclassProc(window, message, wParam, lParam);
      if (!IsSystemBrush(chosen)) return chosen;
      HDC dc = reinterpret_cast<HDC>(wParam);
      const bool input = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
      const bool enabled = ::IsWindowEnabled(reinterpret_cast<HWND>(lParam));
      ::SetTextColor(dc, !enabled ? skin.theme.disabledText
                         : input  ? skin.theme.text
                                  : skin.theme.windowText);
      ::SetBkColor(dc, input ? skin.theme.base : skin.theme.window);
      return reinterpret_cast<LRESULT>(input ? skin.base.Get() : skin.window.Get());
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_BUTTON && ::GetPropW(item->hwndItem, ButtonProperty) != nullptr) {
        DrawButton(*item);
        return TRUE;
      }
      return std::nullopt;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == static_cast<UINT>(NM_CUSTOMDRAW) && ClassOf(header->hwndFrom) == WC_LISTVIEWW) {
        return DrawListRow(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Tab controls are painted by the skin alone.
std::optional<LRESULT> AnswerTabs(HWND window, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintTabs(window);
      return 0;
    default:
      return std::nullopt;
  }
}

// A push button that its parent draws: it tells when the mouse is over it, and stays
// owner-drawn.
std::optional<LRESULT> AnswerButton(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      if (::GetPropW(window, HotProperty) == nullptr) {
        ::SetPropW(window, HotProperty, reinterpret_cast<HANDLE>(1));
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
        ::TrackMouseEvent(&track);
        ::InvalidateRect(window, nullptr, FALSE);
      }
      return std::nullopt;
    case WM_MOUSELEAVE:
      ::RemovePropW(window, HotProperty);
      ::InvalidateRect(window, nullptr, FALSE);
      return std::nullopt;
    case BM_SETSTYLE:
      // Becoming or ceasing to be the default button keeps the button the skin's.
      return ::DefSubclassProc(window, message, (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW,
                               lParam);
    default:
      return std::nullopt;
  }
}

// A list view draws its header as the skin's.
std::optional<LRESULT> AnswerList(HWND window, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_NOTIFY) return std::nullopt;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code == static_cast<UINT>(NM_CUSTOMDRAW) &&
      header->hwndFrom == reinterpret_cast<HWND>(::SendMessageW(window, LVM_GETHEADER, 0, 0))) {
    return DrawHeader(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam));
  }
  return std::nullopt;
}

// A sunken border, drawn flat over the system's once the system has drawn it, and again
// when the focus comes or goes.
std::optional<LRESULT> AnswerFrame(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCPAINT: {
      const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
      PaintFrame(window);
      return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
      ::RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return result;
    }
    default:
      return std::nullopt;
  }
}

// What the skin does for one kind of window: its subclass identifier (a window may have
// several kinds: a tab control is a parent too, a list has a frame), the property that
// marks a window of the kind and the one it keeps while it works (none when null), and
// its answers to the window's messages; whatever it does not answer goes on to the window.
struct Kind {
  UINT_PTR id;
  const wchar_t* mark;
  const wchar_t* state;
  std::optional<LRESULT> (*answer)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

constexpr Kind ParentKind{0x5348, ParentProperty, nullptr, AnswerParent};
constexpr Kind TabsKind{0x5349, nullptr, nullptr, AnswerTabs};
constexpr Kind ButtonKind{0x534A, ButtonProperty, HotProperty, AnswerButton};
constexpr Kind ListKind{0x534B, nullptr, nullptr, AnswerList};
constexpr Kind FrameKind{0x534C, nullptr, nullptr, AnswerFrame};

// The one subclass procedure of every kind, the kind its reference data: the kind's
// answers while the window lives; at its end the window's properties and the subclass go.
LRESULT CALLBACK SkinnedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                             DWORD_PTR data) {
  const Kind& kind = *reinterpret_cast<const Kind*>(data);
  if (message == WM_NCDESTROY) {
    for (const wchar_t* property : {kind.state, kind.mark}) {
      if (property != nullptr) ::RemovePropW(window, property);
    }
    ::RemoveWindowSubclass(window, SkinnedProc, id);
  } else if (const std::optional<LRESULT> answer = kind.answer(window, message, wParam, lParam)) {
    return *answer;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

// Gives `window` the skin of `kind`: marked, then subclassed. Skinning a window again
// with the same kind replaces the subclass, so a window never has a kind twice.
void Hook(HWND window, const Kind& kind) {
  if (kind.mark != nullptr) ::SetPropW(window, kind.mark, reinterpret_cast<HANDLE>(1));
  ::SetWindowSubclass(window, SkinnedProc, kind.id, reinterpret_cast<DWORD_PTR>(&kind));
}

// Push buttons become owner-drawn when their parent draws them for the skin.
void SkinButton(HWND button) {
  if (!IsPushButton(button) || ::GetPropW(::GetParent(button), ParentProperty) == nullptr) return;
  const LONG style = ::GetWindowLongW(button, GWL_STYLE);
  ::SetWindowLongW(button, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
  Hook(button, ButtonKind);
}

// Gives `window` the skin that its class takes. Parents first: a child's look may
// depend on its parent's.
void SkinWindow(HWND window) {
  const std::wstring name = ClassOf(window);
  const LONG style = ::GetWindowLongW(window, GWL_STYLE);
  const bool child = (style & WS_CHILD) != 0;
  if (!child) {
    if ((style & WS_CAPTION) == WS_CAPTION) Hook(window, ParentKind);
  } else if (name == WC_TABCONTROLW) {
    Hook(window, ParentKind);
    Hook(window, TabsKind);
  } else if (name == L"Button") {
    SkinButton(window);
  } else if (name == WC_LISTVIEWW) {
    Hook(window, ListKind);
    Hook(window, FrameKind);
  } else if (name == L"Edit") {
    Hook(window, FrameKind);
  }
}

// Windows created after the skin was applied: each is skinned before its own creation
// messages, when its class, style and parent are known.
LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) SkinWindow(reinterpret_cast<HWND>(wParam));
  return ::CallNextHookEx(Current().hook, code, wParam, lParam);
}

BOOL CALLBACK SkinChild(HWND window, LPARAM) {
  SkinWindow(window);
  return TRUE;
}

BOOL CALLBACK SkinTopLevel(HWND window, LPARAM) {
  SkinWindow(window);
  ::EnumChildWindows(window, SkinChild, 0);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

bool SkinThreadWindows(const Theme& theme) {
  Skin& skin = Current();
  if (skin.hook == nullptr) {
    skin.hook = ::SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, ::GetCurrentThreadId());
    if (skin.hook == nullptr) return false;
  }
  skin.theme = theme;
  skin.window.Reset(::CreateSolidBrush(theme.window));
  skin.base.Reset(::CreateSolidBrush(theme.base));
  ::EnumThreadWindows(::GetCurrentThreadId(), SkinTopLevel, 0);
  return true;
}

}  // namespace signmaker::skin::win32
