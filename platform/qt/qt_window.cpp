/*
 * Builds a Qt form from a window definition and serves it to the program by control name. Build
 * creates each control's widget or timer and records it in controls_ under its name and kind. It
 * then places the controls through the shared window layout, sets the tab order, and attaches
 * input handling and the focus ring. Every accessor looks a control up with Find, which answers
 * only when the kind matches as well. Show and RunModal both go through Created, which runs the
 * created handler, places the controls again if needed, and starts the timers.
 */
#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <vector>

#include "platform/lost_characters.h"
#include "platform/picture_limits.h"
#include "platform/qt/focus_ring.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/report_list.h"
#include "platform/window_layout.h"

namespace signmaker::platform::qt {
namespace {

// The family of the font set on each control whose definition gives its own pixel size.
constexpr char CjkFontFamily[] = "WenQuanYi Micro Hei";

// Runs a callback when a mouse button is pressed on the watched widget; the press then
// goes on to the widget as usual.
class PressWatcher final : public QObject {
 public:
  PressWatcher(QObject* parent, std::function<void(MouseButton)> pressed)
      : QObject(parent), pressed_(std::move(pressed)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A disabled widget takes no presses, though it is told of them.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && !widget->isEnabled()) return false;
    // A double click counts as a press as well, so the second press of a quick pair is reported
    // too.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      const auto button = static_cast<QMouseEvent*>(event)->button();
      // Other buttons raise nothing.
      if (button == Qt::LeftButton) pressed_(MouseButton::Left);
      if (button == Qt::RightButton) pressed_(MouseButton::Right);
    }
    // The event is never consumed, so the widget handles it as usual.
    return false;
  }

 private:
  std::function<void(MouseButton)> pressed_;
};

// A tab control that tells where its page lies before it is first shown.
class TabControl final : public QTabWidget {
 public:
  using QTabWidget::QTabWidget;

  // The room round the page in the present style: the strip (and a frame, in a style
  // that draws one).
  PageMargins Margins() {
    // Polishing first applies the current style, so the contents rectangle is right even before
    // the tab control is shown.
    ensurePolished();
    tabBar()->ensurePolished();
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    const QRect page = style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
    // Example: a 200 × 100 control whose page lies at (0, 24) with size 200 × 76 gives margins 0,
    // 24, 0, 0.
    return PageMargins{page.left(), page.top(), width() - page.x() - page.width(),
                       height() - page.y() - page.height()};
  }
};

QColor ToQColor(const Colour& colour) { return QColor(colour.red, colour.green, colour.blue); }

// Gives `widget` the definition's colours in every state, disabled included.
void ApplyColours(QWidget* widget, const ControlDef& control, QPalette::ColorRole textRole,
                  QPalette::ColorRole backRole) {
  // A control with neither colour keeps the style's palette untouched.
  if (!control.textColour && !control.backColour) return;
  QPalette colours = widget->palette();
  // The same colour goes into every group, so an inactive or disabled control keeps the defined
  // colours.
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    if (control.textColour) colours.setColor(group, textRole, ToQColor(*control.textColour));
    if (control.backColour) colours.setColor(group, backRole, ToQColor(*control.backColour));
  }
  widget->setPalette(colours);
  // A Window-role background is painted only when auto-fill is on.
  if (control.backColour && backRole == QPalette::Window) widget->setAutoFillBackground(true);
}

// Multi-line boxes hold "\r\n" line breaks in the program, "\n" in Qt.
QString ToEditorText(const Text& text) {
  QString converted = ToQString(text);
  // Example: "a\r\nb" shows in the box as "a\nb".
  converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return converted;
}
Text FromEditorText(QString text) {
  // Every "\n" becomes "\r\n" again, so text read back out has the program's line breaks.
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return FromQString(text);
}

QWidget* MakeEdit(QWidget* parent, const ControlDef& control) {
  if (control.multiLine) {
    auto* edit = new QPlainTextEdit(ToEditorText(control.text), parent);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus to the next control instead of typing a tab character.
    edit->setTabChangesFocus(true);
    if (control.centred) {
      QTextOption option = edit->document()->defaultTextOption();
      option.setAlignment(Qt::AlignHCenter);
      edit->document()->setDefaultTextOption(option);
    }
    ApplyColours(edit, control, QPalette::Text, QPalette::Base);
    return edit;
  }
  auto* edit = new QLineEdit(ToQString(control.text), parent);
  if (control.centred) edit->setAlignment(Qt::AlignCenter);
  ApplyColours(edit, control, QPalette::Text, QPalette::Base);
  return edit;
}

ReportList* MakeList(QWidget* parent, const ControlDef& control) {
  auto* list = new ReportList(parent, ReportListOptions{control.fullRowSelect, control.hotTracking,
                                                        control.keepSelectionVisible});
  QStringList titles;
  for (const ColumnDef& column : control.columns) titles << ToQString(column.title);
  list->setColumnCount(static_cast<int>(control.columns.size()));
  list->setHeaderLabels(titles);
  for (std::size_t i = 0; i < control.columns.size(); ++i) {
    // Each column's defined width goes to its header section, in the definition's order.
    list->header()->resizeSection(static_cast<int>(i), control.columns[i].width);
  }
  list->header()->setSectionsMovable(control.reorderableColumns);
  list->setHeaderHidden(!control.showHeader);
  list->setFrameStyle(control.sunkenBorder ? QFrame::Panel | QFrame::Sunken : QFrame::StyledPanel);
  for (const Text& row : control.rows) {
    // Each defined row fills only its first column; the list takes ownership of the item.
    new QTreeWidgetItem(list, QStringList{ToQString(row)});
  }
  ApplyColours(list, control, QPalette::Text, QPalette::Base);
  // The hand cursor goes on the viewport, where the rows are; AddControl skips lists for this
  // reason.
  if (control.handCursor) list->viewport()->setCursor(Qt::PointingHandCursor);
  return list;
}

}  // namespace

void FormWidget::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

QtWindow::QtWindow(const WindowDef& definition)
    : definition_(definition), form_(std::make_unique<FormWidget>()) {
  Build();
}

QtWindow::~QtWindow() {
  // Ends any busy state first, so this window's override cursor is not left behind.
  SetBusy(false);
  // The widgets go first, while the handlers that their signals reach still exist.
  form_.reset();
}

void QtWindow::Build() {
  const WindowDef& definition = definition_;
  form_->setObjectName(ToQString(definition.name));
  form_->setWindowTitle(ToQString(definition.title));
  form_->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  for (const ControlDef& control : definition.controls) AddControl(control);
  Place();

  // Tab order as defined: every enabled tab stop, in the order of the definition, but
  // for those that never show.
  QWidget* previous = nullptr;
  for (const ControlDef& control : definition.controls) {
    // Timers have no widget, and a control that lies outside the window would be reached by Tab
    // unseen.
    if (!control.tabStop || control.kind == ControlKind::Timer || LiesOutside(definition, control)) continue;
    auto* widget = Find<QWidget>(control.name, control.kind);
    if (widget == nullptr) continue;
    // Each stop is chained after the one before it; the first stop only starts the chain.
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  // Both helpers are parented to the form and are deleted with it.
  new WindowInput(form_.get(), *this);
  // A widget counts as a control when it, or one of its ancestors below the form, is recorded in
  // controls_.
  new FocusRing(form_.get(), [this](const QWidget& widget) { return !ControlName(widget).empty(); });
  // Stops every timer when the form finishes, so no tick arrives after it has closed.
  QObject::connect(form_.get(), &QDialog::finished, form_.get(), [this] {
    for (auto& [name, control] : controls_) {
      if (control.kind == ControlKind::Timer) static_cast<QTimer*>(control.object)->stop();
    }
  });
}

void QtWindow::AddControl(const ControlDef& control) {
  QWidget* parent = form_.get();
  if (!control.parent.empty()) {
    // A child of a tab control goes on its only page, widget 0; an unknown parent leaves it on the
    // form.
    if (auto* tabs = Find<QTabWidget>(control.parent, ControlKind::TabControl)) parent = tabs->widget(0);
  }
  const Text name = control.name;
  if (control.kind == ControlKind::Timer) {
    auto* timer = new QTimer(form_.get());
    timer->setObjectName(ToQString(name));
    timer->setInterval(control.intervalMs);
    // The name is captured by value, so the handler keeps identifying this timer.
    QObject::connect(timer, &QTimer::timeout, form_.get(), [this, name] { RaiseTimer(name); });
    // A timer has no widget, so the widget setup below is skipped for it.
    controls_.emplace(name, Control{control.kind, timer});
    return;
  }

  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(ToQString(control.text), parent);
      box->setChecked(control.checked);
      QObject::connect(box, &QCheckBox::clicked, box, [this, name] { RaiseClicked(name); });
      ApplyColours(box, control, QPalette::WindowText, QPalette::Window);
      widget = box;
      break;
    }
    case ControlKind::TabControl: {
      // No frame round the page: the page reaches to the tab control's sides and bottom,
      // as on Win32, so that what lies beyond it lies beyond the tab control.
      auto* tabs = new TabControl(parent);
      tabs->setDocumentMode(true);
      // Each tab control gets exactly one page, titled with the control's text.
      tabs->addTab(new QWidget, ToQString(control.text));
      widget = tabs;
      break;
    }
    case ControlKind::ListView: {
      ReportList* list = MakeList(parent, control);
      list->SetRowFocusedHandler([this, name] { RaiseRowFocused(name); });
      widget = list;
      break;
    }
    case ControlKind::PictureBox:
      widget = new PictureBox(parent);
      ApplyColours(widget, control, QPalette::WindowText, QPalette::Window);
      break;
    case ControlKind::EditBox: {
      widget = MakeEdit(parent, control);
      auto* plain = qobject_cast<QPlainTextEdit*>(widget);
      // A multi-line box receives mouse presses on its viewport, so the watcher goes there; the
      // edit widget owns the watcher.
      QWidget* pressed = plain != nullptr ? plain->viewport() : widget;
      pressed->installEventFilter(
          new PressWatcher(widget, [this, name](MouseButton button) { RaisePressed(name, button); }));
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(ToQString(control.text), parent);
      // Not auto-default, so the button does not become the one that Enter presses just because it
      // has the focus.
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, button, [this, name] { RaiseClicked(name); });
      ApplyColours(button, control, QPalette::ButtonText, QPalette::Button);
      widget = button;
      break;
    }
    // Already handled above; listed so that the switch names every kind.
    case ControlKind::Timer:
      return;
  }
  widget->setObjectName(ToQString(name));
  // This geometry is provisional; Place sets the final one from the layout.
  widget->setGeometry(control.x, control.y, control.width, control.height);
  widget->setEnabled(control.enabled);
  if (LiesOutside(definition_, control)) {
    // Never seen, so never to be landed on unseen.
    widget->setFocusPolicy(Qt::NoFocus);
  } else if (!control.tabStop) {
    // A picture area outside the tab order takes no focus at all; other controls can still take it
    // on a click.
    widget->setFocusPolicy(control.kind == ControlKind::PictureBox ? Qt::NoFocus : Qt::ClickFocus);
  } else if (control.kind == ControlKind::PictureBox) {
    // A plain QWidget takes no focus by default, so a picture area that is a tab stop is given
    // strong focus.
    widget->setFocusPolicy(Qt::StrongFocus);
  }
  widget->setAccessibleName(ToQString(AccessibleNameOf(control)));
  if (control.fontPixels > 0) {
    QFont font(QString::fromUtf8(CjkFontFamily));
    font.setPixelSize(control.fontPixels);
    font.setWeight(QFont::Normal);
    widget->setFont(font);
  }
  // Lists get their hand cursor on the viewport in MakeList.
  if (control.handCursor && control.kind != ControlKind::ListView) {
    widget->setCursor(Qt::PointingHandCursor);
  }
  controls_.emplace(name, Control{control.kind, widget});
}

template <typename T>
T* QtWindow::Find(std::string_view name, ControlKind kind) const {
  const auto found = controls_.find(name);
  // A name recorded under another kind gives null, so an edit box is never found under a button's
  // name.
  if (found == controls_.end() || found->second.kind != kind) return nullptr;
  // qobject_cast also tells the two edit widgets apart: a single-line box is no QPlainTextEdit, so
  // that lookup gives null.
  return qobject_cast<T*>(found->second.object);
}

void QtWindow::Place() {
  // Qt scales by itself: the layout is that of the definition's own DPI. Every tab
  // control has the same style, so one of them gives the margins of all.
  PageMargins margins;
  for (const auto& [name, control] : controls_) {
    if (control.kind == ControlKind::TabControl) {
      // The cast holds because every control of this kind is created as a TabControl.
      margins = static_cast<TabControl*>(control.object)->Margins();
      break;
    }
  }
  const WindowLayout layout = LayOutWindow(definition_, DefinitionDpi, margins);
  form_->setFixedSize(layout.width, layout.height);
  form_->move(layout.x, layout.y);
  for (const auto& [name, placed] : layout.controls) {
    const auto found = controls_.find(name);
    // Timers are no widgets and have no place in the layout.
    if (found == controls_.end() || !found->second.object->isWidgetType()) continue;
    static_cast<QWidget*>(found->second.object)->setGeometry(placed.x, placed.y, placed.width, placed.height);
  }
}

Text QtWindow::ControlName(const QWidget& widget) const {
  // Walks up from the widget to the form, so a part of a control, such as a viewport or a tab bar,
  // gives that control's name. The result is empty when nothing on the way is recorded.
  for (const QObject* part = &widget; part != nullptr && part != form_.get(); part = part->parent()) {
    for (const auto& [name, control] : controls_) {
      if (control.object == part) return name;
    }
  }
  return {};
}

Text QtWindow::GetText(std::string_view control) const {
  if (auto* edit = Find<QLineEdit>(control, ControlKind::EditBox)) return FromQString(edit->text());
  if (auto* edit = Find<QPlainTextEdit>(control, ControlKind::EditBox)) {
    return FromEditorText(edit->toPlainText());
  }
  if (auto* button = Find<QPushButton>(control, ControlKind::Button)) return FromQString(button->text());
  if (auto* box = Find<QCheckBox>(control, ControlKind::CheckBox)) return FromQString(box->text());
  return {};
}

void QtWindow::SetText(std::string_view control, const Text& text) {
  if (auto* edit = Find<QLineEdit>(control, ControlKind::EditBox)) {
    edit->setText(ToQString(text));
  } else if (auto* edit = Find<QPlainTextEdit>(control, ControlKind::EditBox)) {
    edit->setPlainText(ToEditorText(text));
  } else if (auto* button = Find<QPushButton>(control, ControlKind::Button)) {
    button->setText(ToQString(text));
  } else if (auto* box = Find<QCheckBox>(control, ControlKind::CheckBox)) {
    box->setText(ToQString(text));
  }
}

// Reads the UTF-16 that Qt holds, before any conversion to GBK, so the characters GBK lacks can
// still be found. A control that is no edit box gives an empty text and so an empty result.
std::u32string QtWindow::CharactersLost(std::string_view control) const {
  QString text;
  if (auto* edit = Find<QLineEdit>(control, ControlKind::EditBox)) {
    text = edit->text();
  } else if (auto* edit = Find<QPlainTextEdit>(control, ControlKind::EditBox)) {
    text = edit->toPlainText();
  }
  return CharactersGbkLacks(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                static_cast<std::size_t>(text.size())));
}

bool QtWindow::IsChecked(std::string_view control) const {
  const auto* box = Find<QCheckBox>(control, ControlKind::CheckBox);
  return box != nullptr && box->isChecked();
}

void QtWindow::SetEnabled(std::string_view control, bool enabled) {
  // A disabled widget hands the focus on to the next one by itself.
  const auto found = controls_.find(control);
  if (found != controls_.end() && found->second.object->isWidgetType()) {
    static_cast<QWidget*>(found->second.object)->setEnabled(enabled);
  }
}

void QtWindow::SetBusy(bool busy) {
  // The application's override cursor: it shows over every widget of the window, whatever
  // cursor a widget has of its own.
  if (busy == busy_) return;
  // Because of the early return above, this window pushes at most one override cursor and restores
  // only the one it pushed.
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

Status QtWindow::SetPicture(std::string_view control, Bytes bytes) {
  auto* picture = Find<PictureBox>(control, ControlKind::PictureBox);
  if (picture == nullptr) return NoPictureArea(control);
  // Empty bytes clear the area without an error; only bytes that were given but decode to nothing
  // give NotAPicture.
  const bool given = !bytes.empty();
  picture->SetBytes(std::move(bytes));
  if (given && picture->image().isNull()) return NotAPicture();
  return {};
}

Bytes QtWindow::Picture(std::string_view control) const {
  const auto* picture = Find<PictureBox>(control, ControlKind::PictureBox);
  return picture != nullptr ? picture->bytes() : Bytes{};
}

void QtWindow::RemoveAllRows(std::string_view list) {
  if (auto* found = Find<ReportList>(list, ControlKind::ListView)) found->RemoveAllRows();
}

int QtWindow::AppendRow(std::string_view list) {
  auto* found = Find<ReportList>(list, ControlKind::ListView);
  if (found == nullptr) return -1;
  // The constructor appends the item to the list, which owns it.
  new QTreeWidgetItem(found);
  // The index of the new last row: with three rows before the call, it returns 3.
  return found->topLevelItemCount() - 1;
}

int QtWindow::RowCount(std::string_view list) const {
  const auto* found = Find<ReportList>(list, ControlKind::ListView);
  return found != nullptr ? found->topLevelItemCount() : 0;
}

void QtWindow::SetCell(std::string_view list, int row, int column, const Text& text) {
  auto* found = Find<ReportList>(list, ControlKind::ListView);
  // A column out of range is ignored, and a row out of range gives a null item below and is
  // ignored as well.
  if (found == nullptr || column < 0 || column >= found->columnCount()) return;
  if (QTreeWidgetItem* item = found->topLevelItem(row)) item->setText(column, ToQString(text));
}

Text QtWindow::Cell(std::string_view list, int row, int column) const {
  const auto* found = Find<ReportList>(list, ControlKind::ListView);
  if (found == nullptr || column < 0 || column >= found->columnCount()) return {};
  const QTreeWidgetItem* item = found->topLevelItem(row);
  return item != nullptr ? FromQString(item->text(column)) : Text{};
}

int QtWindow::Selection(std::string_view list) const {
  const auto* found = Find<ReportList>(list, ControlKind::ListView);
  return found != nullptr ? found->SelectedRow() : -1;
}

void QtWindow::SetSelection(std::string_view list, int row) {
  if (auto* found = Find<ReportList>(list, ControlKind::ListView)) found->SelectRow(row);
}

void QtWindow::Created() {
  // The created handler may change the style (the skin), and the tab strip with it.
  if (RaiseCreated()) Place();
  // Timers start only after the created handler, so no tick comes before it.
  for (auto& [name, control] : controls_) {
    if (control.kind == ControlKind::Timer) static_cast<QTimer*>(control.object)->start();
  }
}

void QtWindow::Show() {
  Created();
  form_->setWindowModality(Qt::NonModal);
  form_->show();
}

void QtWindow::RunModal() {
  Created();
  form_->setWindowModality(Qt::ApplicationModal);
  // exec blocks until the form finishes, and finishing stops the timers.
  form_->exec();
}

void QtWindow::Close() { form_->close(); }

bool QtWindow::ChooseSaveFile(const Text& title, const Path& folder, const Text& name, Path* chosen) {
  // Qt's own dialog, the same on every desktop.
  QFileDialog dialog(form_.get(), ToQString(title), QString::fromStdString(folder.Native()));
  dialog.setObjectName(QStringLiteral("SaveFileDialog"));
  // Qt's own dialog is forced instead of the desktop's.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QString fileName = ToQString(name);
  const QString suffix = QFileInfo(fileName).suffix();
  if (!suffix.isEmpty()) {
    // With a suffix, for a name such as "sign.png" the filters are "*.png" and then "*", and a
    // name typed without a suffix gets ".png".
    dialog.setNameFilters({QStringLiteral("*.") + suffix, QStringLiteral("*")});
    dialog.setDefaultSuffix(suffix);
  }
  dialog.selectFile(fileName);
  // A cancel, or no selected file, returns false and leaves chosen unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  *chosen = Path(QDir::toNativeSeparators(dialog.selectedFiles().front()).toStdString());
  return true;
}

}  // namespace signmaker::platform::qt
