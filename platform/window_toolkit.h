#pragma once
// Window toolkit: windows built from a definition, their controls reached by name.
//
// Control names are the GBK names of the window definition ("编辑框1"). Unless said otherwise
// every operation runs on the window thread, and an operation that names a control
// the window does not have (or one of another kind) does nothing and gives an empty
// result. No operation throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path.h"
#include "platform/status.h"
#include "platform/types.h"

namespace signmaker::platform {

enum class ControlKind { CheckBox, TabControl, ListView, PictureBox, EditBox, Button, Timer };

enum class MouseButton { Left, Right };

// Keys that act on the whole window, whichever of its controls has the focus.
enum class Shortcut { Escape, CtrlReturn, CtrlS, CtrlC };

struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0;
};

struct ColumnDef {
  Text title;
  int width = 0;
};

// One control of a window definition. Positions are relative to the client area
// of the parent (for the controls of a tab control, to its page, below its strip);
// sizes are outer sizes. Pixels of the definitions are those of a display at 96 DPI:
// a toolkit lays a window out at the DPI of its monitor (platform/window_layout.h).
struct ControlDef {
  Text name;
  ControlKind kind = ControlKind::Button;
  Text parent;                      // a tab control's name; empty: the window itself
  int x = 0, y = 0, width = 0, height = 0;
  Text text;                        // caption or initial text; a tab control's single tab title
  bool checked = false;             // check box
  bool multiLine = false;           // edit box: Enter starts a new line, no scroll bars
  bool centred = false;             // edit box: text centred
  bool enabled = true;              // false: takes neither input nor the focus, keeps its colours
  bool tabStop = true;               // a control that shows no part of itself (it lies
                                    // wholly outside its parent) is never one
  bool handCursor = false;
  int fontPixels = 0;               // 0: the default font; else the CJK font, this many pixels high
                                    // (at 96 DPI); every font can show Chinese
  std::optional<Colour> textColour;
  std::optional<Colour> backColour;
  // What a screen reader reads for the control; empty: its text, for a button, a check
  // box or a tab control (its tab's title).
  Text accessibleName;
  // List views (report form).
  std::vector<ColumnDef> columns;
  std::vector<Text> rows;           // initial rows: the text of column 0 of each
  bool showHeader = true;
  bool fullRowSelect = false;
  bool hotTracking = false;         // underlined rows, hover highlight, hand cursor, hover selects
  bool reorderableColumns = false;
  bool sunkenBorder = false;
  bool keepSelectionVisible = true; // the selection stays visible without focus
  // Timers.
  int intervalMs = 0;
};

// What a screen reader reads for `control`: its accessible name, else the text of a
// button, check box or tab control; empty for none.
inline Text AccessibleNameOf(const ControlDef& control) {
  if (!control.accessibleName.empty()) return control.accessibleName;
  const bool captioned = control.kind == ControlKind::Button || control.kind == ControlKind::CheckBox ||
                         control.kind == ControlKind::TabControl;
  return captioned ? control.text : Text();
}

// A control of `kind` named `name`, placed at (`x`, `y`) of `parent` with `width` x
// `height` and `text`; every other field as above.
inline ControlDef PlacedControl(std::string_view name, ControlKind kind, std::string_view parent, int x, int y,
                                int width, int height, std::string_view text = {}) {
  ControlDef control;
  control.name = Text(name);
  control.kind = kind;
  control.parent = Text(parent);
  control.x = x;
  control.y = y;
  control.width = width;
  control.height = height;
  control.text = Text(text);
  return control;
}

// One entry of a context menu: its text and what choosing it does.
struct MenuItem {
  Text text;
  std::function<void()> chosen;
};

// A file that the user drags out of a control: its name (no folder) and its bytes.
struct DraggedFile {
  Text name;
  Bytes bytes;
};

struct WindowDef {
  Text name;
  Text title;
  // The frame's top left on the screen, and the size the window was laid out at. The
  // window's inside gets that size and the frame goes around it, so that every control
  // of the layout stays visible; it grows by the strip of a tab control, whose page
  // keeps the tab control's size.
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<ControlDef> controls;         // parents before their children
};

class Window {
 public:
  virtual ~Window() = default;

  // Text of an edit box, button or check box label. A multi-line edit box gives and
  // takes its line breaks as "\r\n".
  virtual Text GetText(std::string_view control) const = 0;
  virtual void SetText(std::string_view control, const Text& text) = 0;
  // The characters of an edit box's text that GBK cannot hold, each of which GetText
  // gives as "?": their code points, in the order they stand. Empty when GetText gives
  // the text whole, and for other controls.
  virtual std::u32string CharactersLost(std::string_view control) const = 0;

  // State of a check box.
  virtual bool IsChecked(std::string_view control) const = 0;

  // A control that is not enabled takes neither the mouse nor the keys nor the focus,
  // and looks it; when it had the focus, the focus moves on to the next control that
  // takes it. Its texts and contents stay readable and writable by the program.
  virtual void SetEnabled(std::string_view control, bool enabled) = 0;

  // While busy, the pointer over the window shows that the program is working and
  // still takes input (an arrow with a busy mark).
  virtual void SetBusy(bool busy) = 0;

  // A picture area keeps exactly the bytes it was given and shows them when they are
  // a JPEG, PNG, BMP or GIF picture (scaled down to fit, proportions kept, centred),
  // nothing otherwise. Damaged or hostile bytes never crash it. Fails (NotPicture) when
  // bytes were given that show as no picture (no such format, damaged, or past the
  // picture limits); they are kept all the same. Empty bytes empty the area.
  virtual Status SetPicture(std::string_view control, Bytes bytes) = 0;
  virtual Bytes Picture(std::string_view control) const = 0;

  // List views. Rows and columns are 0-based; a cell outside the list reads as
  // empty text and writing it does nothing. Selection -1 means none.
  virtual void RemoveAllRows(std::string_view list) = 0;
  virtual int AppendRow(std::string_view list) = 0;  // index of the new empty row; -1 for no list
  virtual int RowCount(std::string_view list) const = 0;
  virtual void SetCell(std::string_view list, int row, int column, const Text& text) = 0;
  virtual Text Cell(std::string_view list, int row, int column) const = 0;
  virtual int Selection(std::string_view list) const = 0;
  virtual void SetSelection(std::string_view list, int row) = 0;

  // Event handlers; a later registration for the same event replaces the earlier one.
  // Created: runs once inside Show or RunModal, after the window and its controls
  // exist and before the user can work with it.
  virtual void OnCreated(std::function<void()> handler) = 0;
  virtual void OnClicked(std::string_view button, std::function<void()> handler) = 0;
  // The press still has its usual effect (focus and caret) after the handler ran.
  virtual void OnMousePressed(std::string_view control, MouseButton button,
                              std::function<void()> handler) = 0;
  // A row of the list becomes the focused row, by mouse or keyboard.
  virtual void OnRowFocused(std::string_view list, std::function<void()> handler) = 0;
  // Runs every intervalMs of the timer while the window exists.
  virtual void OnTimer(std::string_view timer, std::function<void()> handler) = 0;
  // The user pressed `shortcut` while the window was the active one. The key goes to the
  // handler instead of the control with the focus (Ctrl+Return does not break a line),
  // but for Ctrl+C in an edit box, which copies the box's selection as usual. A shortcut
  // without a handler reaches the control as ever.
  virtual void OnShortcut(Shortcut shortcut, std::function<void()> handler) = 0;
  // The context menu of `control`, opened by the right mouse button over it: its items
  // in order; choosing one runs its handler once the menu has closed. No items: none.
  virtual void SetContextMenu(std::string_view control, std::vector<MenuItem> items) = 0;
  // The user began to drag from `control` with the left mouse button: `file` gives the
  // file to drag, which the toolkit writes into a folder of its own (kept until the
  // program ends) and offers to whatever it is dropped on, as a file to copy. A file of
  // no bytes or a name that is no file name drags nothing.
  virtual void OnDragOut(std::string_view control, std::function<DraggedFile()> file) = 0;

  // Runs the created handler, then shows the window (modeless). Returns at once.
  virtual void Show() = 0;
  // Runs the created handler, then shows the window as a modal dialog without a
  // parent; returns when the user has closed it.
  virtual void RunModal() = 0;
  // Closes the window.
  virtual void Close() = 0;

  // The system's dialog for saving a file, titled `title`, over this window and modal to
  // the program: it opens in `folder` (the system's choice when empty) with the file
  // name `name`, offers files of name's extension, and asks before an existing file is
  // chosen to be replaced. True with `*chosen` set when the user chose a file, false
  // when they cancelled. Nothing is written.
  virtual bool ChooseSaveFile(const Text& title, const Path& folder, const Text& name, Path* chosen) = 0;
};

class WindowToolkit {
 public:
  virtual ~WindowToolkit() = default;

  virtual std::unique_ptr<Window> OpenWindow(const WindowDef& definition) = 0;

  // A message box: OK only, no icon, no owner window, modal to the whole program.
  // Returns when the user has closed it.
  virtual void ShowMessageBox(const Text& text, const Text& caption) = 0;

  // Runs the message loop until every window shown with Show has been closed.
  // Returns 0.
  virtual int RunMessageLoop() = 0;

  // Queues `task` to run on the window thread. Any thread; never waits for the window
  // thread. Tasks run in the order they were posted.
  virtual void PostToWindowThread(std::function<void()> task) = 0;

  // Opens `url` in the user's web browser.
  virtual void OpenUrl(const Text& url) = 0;

  // Puts the picture that `picture` holds (JPEG, PNG, BMP or GIF) on the system's
  // clipboard as an image that other programs paste: as PNG and as a bitmap of the
  // system's own kind, and where the system keeps more than one type, the bytes
  // themselves under their picture type as well. Fails with NotPicture for bytes that
  // show as no picture, with SystemError when the clipboard cannot be taken; the
  // clipboard keeps what it held then.
  virtual Status CopyPicture(const Bytes& picture) = 0;

  // The process's toolkit; the first call starts the application object unless
  // one exists already.
  static WindowToolkit& Default();
};

}  // namespace signmaker::platform
