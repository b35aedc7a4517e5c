#pragma once
// What the window toolkit's contract tests need of a toolkit beyond its interface: a
// person's hands (clicks, keys, typing) and eyes (what shows where), one driver per
// toolkit (qt_toolkit_driver.cpp, win32_toolkit_driver.cpp). Controls are named as the
// window's definition names them. Every operation runs on the window thread; an
// operation that acts runs the events it caused before it returns. Texts that the
// driver reads off the screen are UTF-8.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_layout.h"
#include "platform/window_toolkit.h"

namespace signmaker::toolkit_test {

using platform::MouseButton;
using platform::Rect;
using platform::Window;

enum class Key { Up, Down, Tab, Return, Space, Escape, S, C };

// What a control shows: its pixels, row by row.
struct Snapshot {
  int width = 0, height = 0;
  std::vector<platform::Colour> pixels;

  // How many pixels satisfy `test`.
  int Count(const std::function<bool(const platform::Colour&)>& test) const {
    int count = 0;
    for (const platform::Colour& pixel : pixels) count += test(pixel) ? 1 : 0;
    return count;
  }
};

struct FontSeen {
  int pixels = 0;         // the character height
  bool chinese = false;   // it holds Chinese characters: the GB2312 set, or a CJK face
};

// The picture on the clipboard as other programs find it.
struct ClipboardSeen {
  Bytes png;                              // as PNG; empty for none
  int bitmapWidth = 0, bitmapHeight = 0;  // as the system's own bitmap; 0 for none
  Bytes jpeg;                             // as JPEG; empty for none
};

// The save dialog as a person sees it.
struct SaveDialogSeen {
  bool shown = false;
  std::string title, name;  // its caption, the file name it offers
  std::string folder;       // the folder it opened in, as the system writes it
  bool askedToReplace = false;
};

// A message box as a person sees it.
struct MessageBoxSeen {
  std::string caption, text;
  int buttons = 0;        // how many
  bool ok = false;        // one of them is OK
  bool icon = false;
  bool owned = false;     // it has an owner window
};

class ToolkitDriver {
 public:
  virtual ~ToolkitDriver() = default;

  virtual platform::WindowToolkit& Toolkit() = 0;

  // Runs the window thread's events until `done` holds, for a few seconds at most;
  // gives back whether it holds.
  virtual bool RunUntil(const std::function<bool()>& done) = 0;

  // Hands. The mouse acts on the middle of the control or row unless said otherwise.
  virtual void ShowActive(Window& window) = 0;  // Show, then the window is the active one
  virtual void Focus(Window& window, std::string_view control) = 0;
  virtual void Click(Window& window, std::string_view control) = 0;  // the left button
  // A press and release of `button` near the control's top left corner.
  virtual void Press(Window& window, std::string_view control, MouseButton button) = 0;
  virtual void ClickRow(Window& window, std::string_view list, int row) = 0;
  virtual void RestOnRow(Window& window, std::string_view list, int row) = 0;
  // To the control with the focus.
  virtual void PressKey(Window& window, Key key) = 0;
  virtual void PressCtrlKey(Window& window, Key key) = 0;  // with Ctrl held
  // Types UTF-8 text, character by character, as a keyboard that has every character.
  virtual void Type(Window& window, std::string_view utf8) = 0;

  // A right click on the control; then, when a context menu opened, the item at `item`
  // is chosen with the arrow keys and Return (Escape for -1). Gives the menu's texts,
  // empty when none opened.
  virtual std::vector<std::string> ChooseFromContextMenu(Window& window, std::string_view control, int item) = 0;
  // Presses the left button on the control and drags away from it; gives the path (as the
  // system writes it) of the file that the drag offers, then cancels the drag. Empty
  // when no drag began.
  virtual std::string DragOut(Window& window, std::string_view control) = 0;
  // Post it to the window thread before the save dialog opens: once it is open, notes
  // what it shows, types `path` as the file name and accepts it, then answers a question
  // whether to replace the file with `replace` (and, the file kept, cancels the dialog).
  // `*seen` stays untouched when no dialog opened within a few seconds.
  virtual void AnswerSaveDialog(const std::string& path, bool replace, SaveDialogSeen* seen) = 0;

  // Eyes. Places are in the pixels of the window's inside, its top left (0, 0).
  virtual bool IsShown(Window& window) = 0;
  virtual bool TakesInput(Window& window) = 0;  // no modal window holds it
  virtual std::string Title(Window& window) = 0;
  virtual int Dpi(Window& window) = 0;
  virtual Rect Inside(Window& window) = 0;
  virtual Rect Place(Window& window, std::string_view control) = 0;
  // The part of the control that a person can see (empty when none).
  virtual Rect ShownPart(Window& window, std::string_view control) = 0;
  virtual Rect TabStrip(Window& window, std::string_view tabs) = 0;  // where its tabs are
  virtual std::vector<std::string> TabTitles(Window& window, std::string_view tabs) = 0;
  virtual Text Focused(Window& window) = 0;  // the name of the control with the focus
  virtual std::string ShownText(Window& window, std::string_view control) = 0;  // lines end in "\n"
  virtual bool HeaderShown(Window& window, std::string_view list) = 0;
  virtual std::string ColumnTitle(Window& window, std::string_view list, int column) = 0;
  virtual int ColumnWidth(Window& window, std::string_view list, int column) = 0;
  virtual bool ScrollsSideways(Window& window, std::string_view list) = 0;
  virtual FontSeen Font(Window& window, std::string_view control) = 0;
  virtual bool HandCursorOver(Window& window, std::string_view control) = 0;
  virtual bool BusyCursorOver(Window& window, std::string_view control) = 0;
  // Whether the control takes the mouse and the keys.
  virtual bool TakesInputAt(Window& window, std::string_view control) = 0;
  // What a screen reader reads as the control's name (UTF-8).
  virtual std::string AccessibleName(Window& window, std::string_view control) = 0;
  virtual ClipboardSeen Clipboard() = 0;
  // True when the system's clipboard keeps a picture's own bytes beside its PNG.
  virtual bool ClipboardKeepsTheBytes() = 0;
  virtual Snapshot Shoot(Window& window, std::string_view control) = 0;
  // The message box open now, on the window thread's queue: what it shows, then closes
  // it with its OK button.
  virtual MessageBoxSeen SeeAndCloseMessageBox() = 0;

  // Tells the window that its monitor's DPI is now `dpi`, as the system does when the
  // window moves to another monitor. False for a toolkit that leaves scaling to itself.
  virtual bool ChangeDpi(Window& window, int dpi) = 0;
};

// The toolkit under test.
ToolkitDriver& Driver();

}  // namespace signmaker::toolkit_test
