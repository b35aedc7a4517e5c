// The window toolkit's contract tests driven on Qt: Qt's test functions give the
// widgets their events, on Qt's offscreen platform.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "tests/maker/toolkit_driver.h"

namespace signmaker::toolkit_test {
namespace {

using platform::qt::FromQString;
using platform::qt::ToQString;

constexpr int WaitMs = 5000;

QWidget& Form(Window& window) { return dynamic_cast<platform::qt::QtWindow&>(window).widget(); }

QWidget* Child(Window& window, std::string_view name) { return Form(window).findChild<QWidget*>(ToQString(name)); }

// Where mouse events for a control go: the viewport of a scrolling one.
QWidget* MouseTarget(Window& window, std::string_view name) {
  QWidget* widget = Child(window, name);
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(widget)) return scrolled->viewport();
  return widget;
}

QTreeWidget* List(Window& window, std::string_view name) { return qobject_cast<QTreeWidget*>(Child(window, name)); }

// The middle of the part of a list's row that shows.
QPoint RowMiddle(QTreeWidget* list, int row) {
  return list->visualItemRect(list->topLevelItem(row)).intersected(list->viewport()->rect()).center();
}

Rect InForm(Window& window, const QWidget* widget, QRect area) {
  const QPoint topLeft = widget->mapTo(&Form(window), area.topLeft());
  return Rect{topLeft.x(), topLeft.y(), area.width(), area.height()};
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

class QtDriver final : public ToolkitDriver {
 public:
  platform::WindowToolkit& Toolkit() override { return platform::WindowToolkit::Default(); }

  bool RunUntil(const std::function<bool()>& done) override {
    QApplication::processEvents();
    return QTest::qWaitFor(done, WaitMs);
  }

  void ShowActive(Window& window) override {
    window.Show();
    QApplication::setActiveWindow(&Form(window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Form(window)));
  }
  void Focus(Window& window, std::string_view control) override {
    Child(window, control)->setFocus(Qt::TabFocusReason);
  }
  void Click(Window& window, std::string_view control) override {
    QWidget* target = MouseTarget(window, control);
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
    QTest::mousePress(target, pressed, {}, QPoint(5, 5));
    QTest::mouseRelease(target, pressed, {}, QPoint(5, 5));
  }
  void ClickRow(Window& window, std::string_view list, int row) override {
    QTreeWidget* found = List(window, list);
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, RowMiddle(found, row));
  }
  void RestOnRow(Window& window, std::string_view list, int row) override {
    QTreeWidget* found = List(window, list);
    QTest::mouseMove(found->viewport(), RowMiddle(found, row));
  }
  void PressKey(Window&, Key key) override {
    const Qt::Key pressed = key == Key::Up ? Qt::Key_Up : key == Key::Down ? Qt::Key_Down : Qt::Key_Tab;
    QTest::keyClick(QApplication::focusWidget(), pressed);
  }
  // Each character is a key press that brings its text, as an input method gives it.
  void Type(Window&, std::string_view utf8) override {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
    for (const char32_t point : text.toUcs4()) {
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString::fromUcs4(&point, 1),
                          Qt::NoModifier);
    }
  }

  bool IsShown(Window& window) override { return Form(window).isVisible(); }
  bool TakesInput(Window& window) override {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == &Form(window);
  }
  std::string Title(Window& window) override { return Utf8(Form(window).windowTitle()); }
  // Qt scales by itself: its windows are laid out at the definitions' own DPI.
  int Dpi(Window&) override { return platform::DefinitionDpi; }
  Rect Inside(Window& window) override { return Rect{0, 0, Form(window).width(), Form(window).height()}; }
  Rect Place(Window& window, std::string_view control) override {
    const QWidget* widget = Child(window, control);
    return InForm(window, widget, widget->rect());
  }
  Rect ShownPart(Window& window, std::string_view control) override {
    const QWidget* widget = Child(window, control);
    return InForm(window, widget, widget->visibleRegion().boundingRect());
  }
  Rect TabStrip(Window& window, std::string_view tabs) override {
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
    return focused != nullptr ? dynamic_cast<platform::qt::QtWindow&>(window).ControlName(*focused) : Text();
  }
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
    return List(window, list)->horizontalScrollBar()->maximum() > 0;
  }
  FontSeen Font(Window& window, std::string_view control) override {
    const QFont font = Child(window, control)->font();
    const QFontInfo used(font);
    return FontSeen{font.pixelSize(), QFontDatabase::writingSystems(used.family())
                                          .contains(QFontDatabase::SimplifiedChinese)};
  }
  bool HandCursorOver(Window& window, std::string_view control) override {
    return MouseTarget(window, control)->cursor().shape() == Qt::PointingHandCursor;
  }
  Snapshot Shoot(Window& window, std::string_view control) override {
    const QImage image = Child(window, control)->grab().toImage().convertToFormat(QImage::Format_RGB32);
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
  bool ChangeDpi(Window&, int) override { return false; }
};

}  // namespace

ToolkitDriver& Driver() {
  static QtDriver driver;
  return driver;
}

}  // namespace signmaker::toolkit_test
