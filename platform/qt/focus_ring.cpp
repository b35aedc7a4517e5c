#include "platform/qt/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include <utility>

namespace signmaker::platform::qt {

FocusRing::FocusRing(QWidget* form, std::function<bool(const QWidget&)> isControl)
    : QWidget(form), form_(form), isControl_(std::move(isControl)) {
  setObjectName(QStringLiteral("FocusRing"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
}

void FocusRing::Follow(QWidget* focused) {
  around_ = focused != nullptr && focused->window() == form_ && isControl_(*focused) ? focused : nullptr;
  if (around_ == nullptr) {
    hide();
    return;
  }
  // The part of the control that shows, in the form.
  const QRect shown = around_->visibleRegion().boundingRect();
  setGeometry(QRect(around_->mapTo(form_, shown.topLeft()), shown.size()));
  raise();
  show();
  update();
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPen pen(palette().color(QPalette::Active, QPalette::Highlight));
  pen.setWidth(Width);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.drawRect(QRectF(rect()).adjusted(Width / 2.0, Width / 2.0, -Width / 2.0, -Width / 2.0));
}

}  // namespace signmaker::platform::qt
