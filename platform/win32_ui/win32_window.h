#pragma once
// The Win32 backend of Window: one top-level window built from a WindowDef.

#include <windows.h>
#include <commctrl.h>

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win32/win32_handle.h"
#include "platform/window_handlers.h"
#include "platform/window_toolkit.h"

namespace signmaker::platform::win32 {

inline constexpr wchar_t FormClass[] = L"SignmakerForm";

// Registers the top-level window class once per process; false when that failed.
bool RegisterFormClass(HINSTANCE instance);

// What a window tells the toolkit about windows shown with Show.
class ShownWindows {
 public:
  virtual void Opened() = 0;
  virtual void Closed() = 0;

 protected:
  ~ShownWindows() = default;
};

class Win32Window final : public HandledWindow {
 public:
  Win32Window(const WindowDef& definition, ShownWindows& shown);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  Text GetText(std::string_view control) const override;
  void SetText(std::string_view control, const Text& text) override;
  std::u32string CharactersLost(std::string_view control) const override;
  bool IsChecked(std::string_view control) const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void SetBusy(bool busy) override;
  Status SetPicture(std::string_view control, Bytes bytes) override;
  Bytes Picture(std::string_view control) const override;
  void RemoveAllRows(std::string_view list) override;
  int AppendRow(std::string_view list) override;
  int RowCount(std::string_view list) const override;
  void SetCell(std::string_view list, int row, int column, const Text& text) override;
  Text Cell(std::string_view list, int row, int column) const override;
  int Selection(std::string_view list) const override;
  void SetSelection(std::string_view list, int row) override;
  void Show() override;
  void RunModal() override;
  void Close() override;
  bool ChooseSaveFile(const Text& title, const Path& folder, const Text& name, Path* chosen) override;

  // The top-level window, and a control's child window (null for none), for tests and
  // the harness that drive the window.
  HWND handle() const { return window_.Get(); }
  HWND ControlHandle(std::string_view control) const;
  // The name of the control whose child window is `control`; empty for none.
  Text ControlName(HWND control) const;

 private:
  struct Control {
    Win32Window* owner = nullptr;
    const ControlDef* definition = nullptr;  // in definition_: the name, the kind and the rest
    HWND window = nullptr;  // null for a timer
    int id = 0;             // command identifier; a timer's identifier
    bool onPage = false;    // a child of a tab control, on its page
    std::optional<COLORREF> textColour, backColour;
    UniqueBrush backBrush;
  };

  friend bool RegisterFormClass(HINSTANCE instance);
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR data);
  static LRESULT CALLBACK TabsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data);

  void Build();
  void AddControl(const ControlDef& definition);
  // Lays the window out at `dpi`: fonts, column widths, positions and sizes, and the
  // frame at `position` on the screen (the layout's own position when null).
  void Place(int dpi, const POINT* position);
  const Control* Find(std::string_view name, ControlKind kind) const;
  const Control* FindById(int id) const;
  const Control* FindByWindow(HWND window) const;
  LRESULT HandleFormMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Colours(HDC dc, HWND control, UINT message, WPARAM wParam, LPARAM lParam);
  void ListChanged(const NMLISTVIEW& change);
  bool ControlMessage(const Control& control, UINT message, WPARAM wParam, LPARAM lParam);
  // What a locked edit box (IsLockedEdit) does with a message instead of the edit box;
  // false for a message that it leaves to the edit box.
  bool LockedEditMessage(const Control& control, UINT message, WPARAM wParam);
  // A key pressed in the window: the shortcuts, and Return on a button. False for a key
  // that goes on to the control with the focus.
  bool KeyDown(const MSG& key);
  // Opens the context menu of `control` at `at` on the screen (-1, -1: below its top left
  // corner); false when it has none.
  bool ContextMenu(const Control& control, LPARAM at);
  // The busy pointer over the window while it is busy; false when not busy.
  bool BusyCursor() const;
  // Draws the ring of the focus over `control` when it has the focus: into `dc` when
  // given (a print of the control), else onto the control. The focus shows on every
  // control alike, whatever it draws itself.
  void DrawFocusRing(const Control& control, HDC dc) const;
  // The controls that Tab visits, in the definition's order: tab stops that are visible
  // and enabled.
  std::vector<HWND> TabStops() const;
  void FocusNextTabStop(bool backwards);
  void Created();
  // Hides the window and stops its timers; ends a modal run and tells the toolkit.
  void Finish();

  const WindowDef definition_;
  ShownWindows& shown_;
  std::map<Text, Control, std::less<>> controls_;
  bool open_ = false;           // shown and not closed since
  bool modal_ = false;          // open through RunModal
  bool quiet_ = false;          // set while the program itself changes a list's focused row
  bool busy_ = false;
  int dpi_ = 96;                // the DPI the window is laid out at
  // Where the left button went down on a control that files are dragged out of.
  struct DragFrom {
    HWND control;
    POINT at;  // in its client area
  };
  std::optional<DragFrom> dragFrom_;
  HWND focusBefore_ = nullptr;  // the control with the focus when the window was last left
  SIZE outerSize_{0, 0};        // the window's size, frame included, at the DPI it is laid out at
  // The fonts of the DPI the window is laid out at: the default one and the CJK font
  // of each pixel height of the definition.
  UniqueFont defaultFont_;
  std::map<int, UniqueFont> cjkFonts_;
  // Last, so that the window and its controls go first, while everything their
  // messages reach still exists.
  UniqueWindow window_;
};

// Takes one message off the thread's queue and dispatches it, with the dialog keys (Tab,
// arrows) for the program's windows. False when the message was WM_QUIT, which is put
// back for the outer loop.
bool PumpMessage();

}  // namespace signmaker::platform::win32
