#pragma once
// The Qt backend of Window: one top-level widget built from a WindowDef.

#include <QDialog>

#include <map>
#include <memory>
#include <string_view>

#include "platform/qt/window_input.h"
#include "platform/window_handlers.h"
#include "platform/window_toolkit.h"

class QTimer;

namespace signmaker::platform::qt {

// The top-level widget. A dialog so that it can run modally; Escape and Enter keep
// the meaning they have in a plain window (Escape closes nothing, Enter clicks nothing).
class FormWidget final : public QDialog {
  Q_OBJECT

 public:
  FormWidget() = default;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class QtWindow final : public HandledWindow, private InputTarget {
 public:
  explicit QtWindow(const WindowDef& definition);
  ~QtWindow() override;
  QtWindow(const QtWindow&) = delete;
  QtWindow& operator=(const QtWindow&) = delete;

  Text GetText(std::string_view control) const override;
  void SetText(std::string_view control, const Text& text) override;
  std::u32string CharactersLost(std::string_view control) const override;
  bool IsChecked(std::string_view control) const override;
  void SetEnabled(std::string_view control, bool enabled) override;
  void SetBusy(bool busy) override;
  Status SetPicture(std::string_view control, Bytes bytes) override;
  Bytes Picture(std::string_view control) const override;
  void RemoveAllRows(std::string_view list) override;
  int AppendRow(std::string_view list) override;
  int RowCount(std::string_view list) const override;
  void SetCell(std::string_view list, int row, int column, const Text& text) override;
  Text Cell(std::string_view list, int row, int column) const override;
  int Selection(std::string_view list) const override;
  void SetSelection(std::string_view list, int row) override;
  void Show() override;
  void RunModal() override;
  void Close() override;
  bool ChooseSaveFile(const Text& title, const Path& folder, const Text& name, Path* chosen) override;

  // The top-level widget, and the name of the control that `widget` is or is part of
  // (empty for none), for tests that drive the window.
  FormWidget& widget() const { return *form_; }
  Text ControlName(const QWidget& widget) const override;

 private:
  struct Control {
    ControlKind kind;
    QObject* object;  // the widget; the QTimer of a timer
  };

  template <typename T>
  T* Find(std::string_view name, ControlKind kind) const;
  void Build();
  void AddControl(const ControlDef& control);
  // Places the window and its controls as the layout of the definition has them, with
  // the tab controls' margins of the present style.
  void Place();
  void Created();

  // InputTarget
  bool Shortcut(platform::Shortcut shortcut) override { return RaiseShortcut(shortcut); }
  std::vector<Text> MenuTexts(const Text& control) const override { return ContextMenuTexts(control); }
  void MenuChosen(const Text& control, int index) override { RaiseMenuItem(control, index); }
  bool DragsOut(const Text& control) const override { return HandledWindow::DragsOut(control); }
  std::optional<DraggedFile> FileToDrag(const Text& control) const override {
    return HandledWindow::FileToDrag(control);
  }

  const WindowDef definition_;
  std::unique_ptr<FormWidget> form_;
  std::map<Text, Control, std::less<>> controls_;
  bool busy_ = false;
};

}  // namespace signmaker::platform::qt
