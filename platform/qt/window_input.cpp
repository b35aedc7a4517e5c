#include "platform/qt/window_input.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/qt/drag_out.h"
#include "platform/qt/qt_text.h"

namespace signmaker::platform::qt {

WindowInput::WindowInput(QWidget* form, InputTarget& target) : QObject(form), form_(form), target_(target) {
  // Keys go to the widget with the focus, menus and mouse events to the one under the
  // mouse: the application's filter sees them all before any widget does.
  QCoreApplication::instance()->installEventFilter(this);
}

bool WindowInput::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != form_) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return KeyPressed(widget, *static_cast<QKeyEvent*>(event));
    case QEvent::ContextMenu:
      return ContextMenu(widget, static_cast<QContextMenuEvent*>(event)->globalPos());
    case QEvent::MouseButtonPress: {
      // Seen again by the parents a press goes on to: the control's own is kept.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && widget->isEnabled() && target_.DragsOut(target_.ControlName(*widget))) {
        pressedOn_ = widget;
        pressedAt_ = mouse->globalPosition().toPoint();
      }
      return false;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      return MouseMoved(widget, mouse->globalPosition().toPoint(), mouse->buttons());
    }
    case QEvent::MouseButtonRelease:
      pressedOn_ = nullptr;
      return false;
    default:
      return false;
  }
}

bool WindowInput::KeyPressed(QWidget* receiver, const QKeyEvent& key) {
  const Qt::KeyboardModifiers held =
      key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  const int code = key.key();
  const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
  if (held == Qt::NoModifier && code == Qt::Key_Escape) return target_.Shortcut(Shortcut::Escape);
  if (held == Qt::ControlModifier && enter) return target_.Shortcut(Shortcut::CtrlReturn);
  if (held == Qt::ControlModifier && code == Qt::Key_S) return target_.Shortcut(Shortcut::CtrlS);
  if (held == Qt::ControlModifier && code == Qt::Key_C) {
    // An edit box copies its own selection.
    if (qobject_cast<QLineEdit*>(receiver) != nullptr || qobject_cast<QPlainTextEdit*>(receiver) != nullptr) {
      return false;
    }
    return target_.Shortcut(Shortcut::CtrlC);
  }
  // Return presses the focused button, as Space does.
  if (held == Qt::NoModifier && enter) {
    auto* button = qobject_cast<QPushButton*>(receiver);
    if (button != nullptr && button->isEnabled() && !target_.ControlName(*button).empty()) {
      button->click();
      return true;
    }
  }
  return false;
}

bool WindowInput::ContextMenu(QWidget* receiver, QPoint at) {
  const Text control = target_.ControlName(*receiver);
  if (control.empty()) return false;
  const std::vector<Text> texts = target_.MenuTexts(control);
  if (texts.empty()) return false;
  // Without a parent, so that the window may go while the menu is open; it goes once
  // closed. A chosen item's handler runs once the menu has closed.
  auto* menu = new QMenu;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    QObject::connect(menu->addAction(ToQString(texts[i])), &QAction::triggered, this,
                     [this, control, index = static_cast<int>(i)] {
                       QMetaObject::invokeMethod(
                           this, [this, control, index] { target_.MenuChosen(control, index); }, Qt::QueuedConnection);
                     });
  }
  menu->popup(at);
  return true;
}

bool WindowInput::MouseMoved(QWidget* receiver, QPoint at, Qt::MouseButtons buttons) {
  if (pressedOn_ != receiver || !(buttons & Qt::LeftButton) ||
      (at - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
    return false;
  }
  pressedOn_ = nullptr;
  const std::optional<DraggedFile> file = target_.FileToDrag(target_.ControlName(*receiver));
  if (!file) return false;
  DragOut(receiver, *file);
  return true;
}

}  // namespace signmaker::platform::qt
