#pragma once
// The ring round the control with the focus: drawn by the window itself over whatever
// the control and the style draw, so that the focus shows on every control alike, in
// any style and with any colours the control has.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace signmaker::platform::qt {

class FocusRing final : public QWidget {
  Q_OBJECT

 public:
  // Follows the focus among the widgets of `form` for which `isControl` holds (or that
  // are part of one), for as long as `form` lives.
  FocusRing(QWidget* form, std::function<bool(const QWidget&)> isControl);

  // How far inside the control's edges the ring lies, clear of its frame.
  static constexpr int Inset = 2;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Moves the ring round `focused`, or hides it when that is none of the form's controls.
  void Follow(QWidget* focused);

  QWidget* form_;
  std::function<bool(const QWidget&)> isControl_;
  QPointer<QWidget> around_;
};

}  // namespace signmaker::platform::qt
