#include "platform/qt/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTabBar>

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
  // The part of the control that shows, in the form; of a tab strip, its current tab.
  QRect shown = around_->visibleRegion().boundingRect();
  if (const auto* tabs = qobject_cast<const QTabBar*>(around_.data())) {
    shown = shown.intersected(tabs->tabRect(tabs->currentIndex()));
  }
  setGeometry(QRect(around_->mapTo(form_, shown.topLeft()), shown.size()));
  raise();
  show();
  update();
}

void FocusRing::paintEvent(QPaintEvent*) {
  // Inside the control's own frame, which stays as it is: a line of the highlight and
  // one of its text's colour inside it, so that one of them stands out on any ground.
  QPainter painter(this);
  QRect line = rect().adjusted(Inset, Inset, -Inset - 1, -Inset - 1);
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    painter.setPen(palette().color(QPalette::Active, role));
    painter.drawRect(line);
    line.adjust(1, 1, -1, -1);
  }
}

}  // namespace signmaker::platform::qt
