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

enum class Key { Up, Down, Tab };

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
  // Types UTF-8 text, character by character, as a keyboard that has every character.
  virtual void Type(Window& window, std::string_view utf8) = 0;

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
