#pragma once
// The Win32 backend of Window: one top-level window built from a WindowDef.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/win32/win32_handle.h"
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

class Win32Window final : public Window {
 public:
  Win32Window(const WindowDef& definition, ShownWindows& shown);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  Text GetText(std::string_view control) const override;
  void SetText(std::string_view control, const Text& text) override;
  bool IsChecked(std::string_view control) const override;
  Status SetPicture(std::string_view control, Bytes bytes) override;
  Bytes Picture(std::string_view control) const override;
  void RemoveAllRows(std::string_view list) override;
  int AppendRow(std::string_view list) override;
  int RowCount(std::string_view list) const override;
  void SetCell(std::string_view list, int row, int column, const Text& text) override;
  Text Cell(std::string_view list, int row, int column) const override;
  int Selection(std::string_view list) const override;
  void SetSelection(std::string_view list, int row) override;
  void OnCreated(std::function<void()> handler) override;
  void OnClicked(std::string_view button, std::function<void()> handler) override;
  void OnMousePressed(std::string_view control, MouseButton button, std::function<void()> handler) override;
  void OnRowFocused(std::string_view list, std::function<void()> handler) override;
  void OnTimer(std::string_view timer, std::function<void()> handler) override;
  void Show() override;
  void RunModal() override;
  void Close() override;

  // The top-level window, and a control's child window (null for none), for tests and
  // the harness that drive the window.
  HWND handle() const { return window_.Get(); }
  HWND ControlHandle(std::string_view control) const;

 private:
  struct Control {
    Win32Window* owner = nullptr;
    Text name;
    ControlKind kind = ControlKind::Button;
    HWND window = nullptr;  // null for a timer
    int id = 0;             // command identifier; a timer's identifier
    bool multiLine = false;
    bool handCursor = false;
    int intervalMs = 0;
    std::optional<COLORREF> textColour, backColour;
    UniqueBrush backBrush;
  };

  friend bool RegisterFormClass(HINSTANCE instance);
  static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR data);
  static LRESULT CALLBACK TabsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR data);

  void Build(const WindowDef& definition);
  void AddControl(const ControlDef& definition);
  const Control* Find(std::string_view name, ControlKind kind) const;
  const Control* FindById(int id) const;
  const Control* FindByWindow(HWND window) const;
  LRESULT HandleFormMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Colours(HDC dc, HWND control, UINT message, WPARAM wParam, LPARAM lParam);
  void ListChanged(const NMLISTVIEW& change);
  bool ControlMessage(const Control& control, UINT message, WPARAM wParam, LPARAM lParam);
  void Created();
  // Hides the window and stops its timers; ends a modal run and tells the toolkit.
  void Finish();
  // Runs the handler registered under `key` in `handlers`, if any.
  template <typename Key>
  static void Run(const std::map<Key, std::function<void()>, std::less<>>& handlers, const Key& key);

  ShownWindows& shown_;
  std::map<Text, Control, std::less<>> controls_;
  std::function<void()> created_;
  bool createdRan_ = false;
  bool open_ = false;           // shown and not closed since
  bool modal_ = false;          // open through RunModal
  bool quiet_ = false;          // set while the program itself changes a list's focused row
  HWND focusBefore_ = nullptr;  // the control with the focus when the window was last left
  std::map<Text, std::function<void()>, std::less<>> clicked_;
  std::map<Text, std::function<void()>, std::less<>> rowFocused_;
  std::map<Text, std::function<void()>, std::less<>> timers_;
  std::map<std::pair<Text, MouseButton>, std::function<void()>, std::less<>> pressed_;
  UniqueFont defaultFont_;
  std::map<int, UniqueFont> cjkFonts_;  // by pixel height
  // Last, so that the window and its controls go first, while everything their
  // messages reach still exists.
  UniqueWindow window_;
};

// Takes one message off the thread's queue and dispatches it, with the dialog keys (Tab,
// arrows) for the program's windows. False when the message was WM_QUIT, which is put
// back for the outer loop.
bool PumpMessage();

}  // namespace signmaker::platform::win32
