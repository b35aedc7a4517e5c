#pragma once
// What a person does to a Qt window as a whole rather than to one control: the
// window's shortcut keys, Return on a focused button, context menus and drags out of a
// control. One watcher per window sees the events of every widget in it.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <optional>
#include <vector>

#include "platform/window_toolkit.h"

class QKeyEvent;
class QWidget;

namespace signmaker::platform::qt {

// What the watcher asks of its window.
class InputTarget {
 public:
  // The name of the control that `widget` is or is part of; empty for none.
  virtual Text ControlName(const QWidget& widget) const = 0;
  // Runs the shortcut's handler; false when it has none.
  virtual bool Shortcut(platform::Shortcut shortcut) = 0;
  // The texts of the control's context menu; empty for none.
  virtual std::vector<Text> MenuTexts(const Text& control) const = 0;
  virtual void MenuChosen(const Text& control, int index) = 0;
  // Whether files are dragged out of the control.
  virtual bool DragsOut(const Text& control) const = 0;
  // The file that a drag out of the control carries; nullopt for none.
  virtual std::optional<DraggedFile> FileToDrag(const Text& control) const = 0;

 protected:
  ~InputTarget() = default;
};

class WindowInput final : public QObject {
  Q_OBJECT

 public:
  // Watches the events of every widget of `form`, for as long as `form` lives.
  WindowInput(QWidget* form, InputTarget& target);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool KeyPressed(QWidget* receiver, const QKeyEvent& key);
  bool ContextMenu(QWidget* receiver, QPoint at);
  bool MouseMoved(QWidget* receiver, QPoint at, Qt::MouseButtons buttons);

  QWidget* form_;
  InputTarget& target_;
  // The left button went down here, on a control that can be dragged out of.
  QPointer<QWidget> pressedOn_;
  QPoint pressedAt_;
};

}  // namespace signmaker::platform::qt
