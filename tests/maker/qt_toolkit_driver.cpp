// The window toolkit's contract tests driven on Qt: Qt's test functions give the
// widgets their events, on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "tests/maker/toolkit_driver.h"

namespace signmaker::toolkit_test {
namespace {

using platform::qt::FromQString;
using platform::qt::ToQString;

// How long RunUntil keeps running events while waiting for its condition, in milliseconds.
constexpr int WaitMs = 5000;

// The window's top-level widget. The dynamic_cast to a reference throws std::bad_cast for a window
// that is not a QtWindow.
QWidget& Form(Window& window) { return dynamic_cast<platform::qt::QtWindow&>(window).widget(); }

// Controls are found by their Qt object name. Callers use the result without checking for null, so
// each name they pass must belong to a child of the form.
QWidget* Child(Window& window, std::string_view name) { return Form(window).findChild<QWidget*>(ToQString(name)); }

// Where mouse events for a control go: the viewport of a scrolling one.
QWidget* MouseTarget(Window& window, std::string_view name) {
  // A scroll area draws and takes clicks on its viewport, not on its frame.
  QWidget* widget = Child(window, name);
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(widget)) return scrolled->viewport();
  return widget;
}

// Null when the control is not a QTreeWidget.
QTreeWidget* List(Window& window, std::string_view name) { return qobject_cast<QTreeWidget*>(Child(window, name)); }

// The middle of the part of a list's row that shows.
QPoint RowMiddle(QTreeWidget* list, int row) {
  // Clipping to the viewport keeps the point on a row that is partly scrolled out. A row that is
  // wholly out of view gives an empty rect.
  return list->visualItemRect(list->topLevelItem(row)).intersected(list->viewport()->rect()).center();
}

// Moves an area from the widget's coordinates into the form's, keeping its size.
Rect InForm(Window& window, const QWidget* widget, QRect area) {
  const QPoint topLeft = widget->mapTo(&Form(window), area.topLeft());
  return Rect{topLeft.x(), topLeft.y(), area.width(), area.height()};
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

Bytes BytesOf(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

Qt::Key QtKey(Key key) {
  switch (key) {
    case Key::Up: return Qt::Key_Up;
    case Key::Down: return Qt::Key_Down;
    case Key::Tab: return Qt::Key_Tab;
    case Key::Return: return Qt::Key_Return;
    case Key::Space: return Qt::Key_Space;
    case Key::Escape: return Qt::Key_Escape;
    case Key::S: return Qt::Key_S;
    case Key::C: return Qt::Key_C;
  }
  // Any key outside the switch reaches the widget as Qt::Key_unknown.
  return Qt::Key_unknown;
}

// Where keys go: the widget with the focus, or the active window when none has it.
QWidget* KeyTarget() {
  // The Window argument of PressKey is not used; keys go wherever Qt has the focus.
  QWidget* focused = QApplication::focusWidget();
  return focused != nullptr ? focused : QApplication::activeWindow();
}

// Answers the save dialog once it is open (see ToolkitDriver::AnswerSaveDialog), looking
// again a little later until it is, `attempts` times at most.
void AnswerSaveDialogWhenOpen(const std::string& path, bool replace, SaveDialogSeen* seen, int attempts) {
  // Called with 250 attempts 20 ms apart, so it keeps looking for the dialog for about five
  // seconds.
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  if (dialog == nullptr) {
    if (attempts > 0) {
      QTimer::singleShot(20, [=] { AnswerSaveDialogWhenOpen(path, replace, seen, attempts - 1); });
    }
    return;
  }
  // When no such field is found, what was seen is still recorded, but nothing is typed and the
  // dialog stays open.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  seen->shown = true;
  seen->title = Utf8(dialog->windowTitle());
  seen->name = name != nullptr ? Utf8(name->text()) : std::string();
  seen->folder = Utf8(QDir::toNativeSeparators(dialog->directory().absolutePath()));
  if (name == nullptr) return;
  name->setText(QString::fromStdString(path));
  // A file that is there already brings a question, inside the dialog's accept.
  QTimer::singleShot(0, [=] {
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (question == nullptr) return;
    seen->askedToReplace = true;
    if (QAbstractButton* answer = question->button(replace ? QMessageBox::Yes : QMessageBox::No)) answer->click();
    // The file kept, the dialog stays open: it is left as a person would, cancelled.
    if (!replace) QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
  });
  // Return accepts the dialog with the typed path, which writes the file or raises the question.
  QTest::keyClick(name, Qt::Key_Return);
}

class QtDriver final : public ToolkitDriver {
 public:
  platform::WindowToolkit& Toolkit() override { return platform::WindowToolkit::Default(); }

  // processEvents gives posted work one pass even when `done` already holds. qWaitFor then returns
  // true once `done` holds, or false after WaitMs.
  bool RunUntil(const std::function<bool()>& done) override {
    QApplication::processEvents();
    return QTest::qWaitFor(done, WaitMs);
  }

  // Tests rely on the window being active for keys and focus, so a window that never activates
  // fails the test here.
  void ShowActive(Window& window) override {
    window.Show();
    QApplication::setActiveWindow(&Form(window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Form(window)));
  }
  void Focus(Window& window, std::string_view control) override {
    // The focus goes within the active window; a person clicks the window first.
    if (QApplication::activeWindow() != &Form(window)) QApplication::setActiveWindow(&Form(window));
    Child(window, control)->setFocus(Qt::TabFocusReason);
  }
  void Click(Window& window, std::string_view control) override {
    QWidget* target = MouseTarget(window, control);
    // Most controls are clicked at their centre.
    QPoint at = target->rect().center();
    // A check box takes clicks on its box and its label only.
    if (auto* box = qobject_cast<QCheckBox*>(target)) {
      QStyleOptionButton option;
      option.initFrom(box);
      at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
  }
  void Press(Window& window, std::string_view control, MouseButton button) override {
    const Qt::MouseButton pressed = button == MouseButton::Left ? Qt::LeftButton : Qt::RightButton;
    QWidget* target = MouseTarget(window, control);
    // Clicks near the top-left corner, not the centre, with either button.
    QTest::mousePress(target, pressed, {}, QPoint(5, 5));
    QTest::mouseRelease(target, pressed, {}, QPoint(5, 5));
  }
  void ClickRow(Window& window, std::string_view list, int row) override {
    QTreeWidget* found = List(window, list);
    // A click in the viewport on the row's shown middle, as a person selects a row.
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, RowMiddle(found, row));
  }
  void RestOnRow(Window& window, std::string_view list, int row) override {
    QTreeWidget* found = List(window, list);
    // A move with no button held, to rest the pointer over the row.
    QTest::mouseMove(found->viewport(), RowMiddle(found, row));
  }
  void PressKey(Window&, Key key) override { QTest::keyClick(KeyTarget(), QtKey(key)); }
  void PressCtrlKey(Window&, Key key) override { QTest::keyClick(KeyTarget(), QtKey(key), Qt::ControlModifier); }
  // A negative item closes the menu with Escape. Otherwise the item is reached with item+1 Down
  // presses from no highlight, so item 1 takes two. Returns the menu's item texts, or nothing when
  // no menu opened.
  std::vector<std::string> ChooseFromContextMenu(Window& window, std::string_view control, int item) override {
    QWidget* target = MouseTarget(window, control);
    const QPoint at = target->rect().center();
    QTest::mouseClick(target, Qt::RightButton, {}, at);
    // The window system asks for the menu after a right click.
    QContextMenuEvent asked(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &asked);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return {};
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions()) texts.push_back(Utf8(action->text()));
    if (item < 0) {
      QTest::keyClick(menu, Qt::Key_Escape);
    } else {
      for (int i = 0; i <= item; ++i) QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    }
    // The window system gives the window its activation back once the menu has gone.
    QApplication::setActiveWindow(&Form(window));
    QApplication::processEvents();
    return texts;
  }
  // Returns the local path of the first URL offered, with native separators, or an empty string
  // when no drag with URLs began.
  std::string DragOut(Window& window, std::string_view control) override {
    // The drag's object lives on the dragged control until the events after the drag have
    // run; where the drag runs a loop of its own, this reads it and ends it inside that.
    const auto offered = std::make_shared<std::string>();
    QWidget* form = &Form(window);
    const auto readDrag = [offered, form] {
      const QDrag* drag = form->findChild<QDrag*>();
      if (drag != nullptr && drag->mimeData()->hasUrls()) {
        *offered = Utf8(QDir::toNativeSeparators(drag->mimeData()->urls().front().toLocalFile()));
      }
    };
    // This timer fires only inside the drag's own event loop, if there is one; otherwise readDrag
    // after the move catches the drag instead.
    QTimer::singleShot(0, form, [readDrag] {
      readDrag();
      QDrag::cancel();
    });
    QWidget* target = MouseTarget(window, control);
    const QPoint from = target->rect().center();
    const QPoint away = from + QPoint(30, 30);
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    // A move with the button held, as the window system delivers it.
    QMouseEvent move(QEvent::MouseMove, away, target->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    readDrag();
    QTest::mouseRelease(target, Qt::LeftButton, {}, away);
    QApplication::processEvents();
    return *offered;
  }
  void AnswerSaveDialog(const std::string& path, bool replace, SaveDialogSeen* seen) override {
    // 250 looks, 20 ms apart.
    AnswerSaveDialogWhenOpen(path, replace, seen, 250);
  }
  // Each character is a key press that brings its text, as an input method gives it.
  void Type(Window&, std::string_view utf8) override {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
    for (const char32_t point : text.toUcs4()) {
      // Qt::Key_unknown carrying the character's text makes the widget insert the text, with no
      // key of its own to act on.
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString::fromUcs4(&point, 1),
                          Qt::NoModifier);
    }
  }

  bool IsShown(Window& window) override { return Form(window).isVisible(); }
  // Input is blocked only by a modal widget that is not this window.
  bool TakesInput(Window& window) override {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == &Form(window);
  }
  std::string Title(Window& window) override { return Utf8(Form(window).windowTitle()); }
  // Qt scales by itself: its windows are laid out at the definitions' own DPI.
  int Dpi(Window&) override { return platform::DefinitionDpi; }
  // The form's own size, with the origin at its top-left corner.
  Rect Inside(Window& window) override { return Rect{0, 0, Form(window).width(), Form(window).height()}; }
  Rect Place(Window& window, std::string_view control) override {
    const QWidget* widget = Child(window, control);
    return InForm(window, widget, widget->rect());
  }
  // Only the part not hidden by other widgets or clipping. This is empty for a control that is
  // hidden.
  Rect ShownPart(Window& window, std::string_view control) override {
    const QWidget* widget = Child(window, control);
    return InForm(window, widget, widget->visibleRegion().boundingRect());
  }
  Rect TabStrip(Window& window, std::string_view tabs) override {
    // Assumes the control is a QTabWidget; the cast gives null otherwise.
    const QTabBar* bar = qobject_cast<QTabWidget*>(Child(window, tabs))->tabBar();
    return InForm(window, bar, bar->rect());
  }
  std::vector<std::string> TabTitles(Window& window, std::string_view tabs) override {
    const auto* found = qobject_cast<QTabWidget*>(Child(window, tabs));
    std::vector<std::string> titles;
    for (int i = 0; i < found->count(); ++i) titles.push_back(Utf8(found->tabText(i)));
    return titles;
  }
  Text Focused(Window& window) override {
    const QWidget* focused = QApplication::focusWidget();
    // The control's name as the window knows it, or empty Text when no widget has the focus.
    return focused != nullptr ? dynamic_cast<platform::qt::QtWindow&>(window).ControlName(*focused) : Text();
  }
  // Other kinds of widget show no text here and give an empty string.
  std::string ShownText(Window& window, std::string_view control) override {
    QWidget* widget = Child(window, control);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return Utf8(edit->text());
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) return Utf8(edit->toPlainText());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return Utf8(button->text());
    return {};
  }
  bool HeaderShown(Window& window, std::string_view list) override { return !List(window, list)->isHeaderHidden(); }
  std::string ColumnTitle(Window& window, std::string_view list, int column) override {
    return Utf8(List(window, list)->headerItem()->text(column));
  }
  int ColumnWidth(Window& window, std::string_view list, int column) override {
    return List(window, list)->header()->sectionSize(column);
  }
  bool ScrollsSideways(Window& window, std::string_view list) override {
    // A maximum above zero means the content is wider than the viewport.
    return List(window, list)->horizontalScrollBar()->maximum() > 0;
  }
  // pixelSize is -1 for a font sized in points. QFontInfo reports the family actually matched, and
  // that family decides whether Simplified Chinese is covered.
  FontSeen Font(Window& window, std::string_view control) override {
    const QFont font = Child(window, control)->font();
    const QFontInfo used(font);
    return FontSeen{font.pixelSize(), QFontDatabase::writingSystems(used.family())
                                          .contains(QFontDatabase::SimplifiedChinese)};
  }
  // The cursor of the widget that takes the mouse, the viewport for scrolling controls.
  bool HandCursorOver(Window& window, std::string_view control) override {
    return MouseTarget(window, control)->cursor().shape() == Qt::PointingHandCursor;
  }
  bool BusyCursorOver(Window&, std::string_view) override {
    // The busy pointer is the application's override cursor, over every widget alike.
    const QCursor* shown = QApplication::overrideCursor();
    return shown != nullptr && shown->shape() == Qt::BusyCursor;
  }
  bool TakesInputAt(Window& window, std::string_view control) override { return Child(window, control)->isEnabled(); }
  std::string AccessibleName(Window& window, std::string_view control) override {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Child(window, control));
    return accessible != nullptr ? Utf8(accessible->text(QAccessible::Name)) : std::string();
  }
  // A format that is missing gives empty bytes, and a missing image gives a 0 x 0 bitmap.
  ClipboardSeen Clipboard() override {
    ClipboardSeen seen;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data == nullptr) return seen;
    seen.png = BytesOf(data->data(QStringLiteral("image/png")));
    seen.jpeg = BytesOf(data->data(QStringLiteral("image/jpeg")));
    const QImage bitmap = qvariant_cast<QImage>(data->imageData());
    seen.bitmapWidth = bitmap.width();
    seen.bitmapHeight = bitmap.height();
    return seen;
  }
  bool ClipboardKeepsTheBytes() override { return true; }
  // Pixels run row by row from the top. RGB32 drops any alpha, so only the colours are compared.
  Snapshot Shoot(Window& window, std::string_view control) override {
    // What shows where the control is: the control and whatever the window draws over it.
    const Rect at = Place(window, control);
    const QImage image =
        Form(window).grab(QRect(at.x, at.y, at.width, at.height)).toImage().convertToFormat(QImage::Format_RGB32);
    Snapshot shot{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        shot.pixels.push_back(platform::Colour{static_cast<std::uint8_t>(qRed(pixel)),
                                               static_cast<std::uint8_t>(qGreen(pixel)),
                                               static_cast<std::uint8_t>(qBlue(pixel))});
      }
    }
    return shot;
  }
  // Returns a default MessageBoxSeen when no modal message box is open. A box without an OK button
  // is left open.
  MessageBoxSeen SeeAndCloseMessageBox() override {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return {};
    MessageBoxSeen seen{Utf8(box->windowTitle()), Utf8(box->text()),
                        static_cast<int>(box->buttons().size()), box->button(QMessageBox::Ok) != nullptr,
                        box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull(),
                        box->parentWidget() != nullptr};
    if (seen.ok) box->button(QMessageBox::Ok)->click();
    return seen;
  }
  // Qt scales by itself, so this driver never changes the DPI and always reports that it did not.
  bool ChangeDpi(Window&, int) override { return false; }
};

}  // namespace

// A single driver, built on the first call and shared by every test.
ToolkitDriver& Driver() {
  static QtDriver driver;
  return driver;
}

}  // namespace signmaker::toolkit_test
