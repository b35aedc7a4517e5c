/*
 * FakeToolkit hands out FakeWindows that share its log, so one log holds the order of windows
 * shown, message boxes and the message loop across a whole test. Each window starts with the texts
 * of its definition's controls and keeps texts and list rows by control name. It runs the handler
 * given to OnCreated once, just before the first Show or RunModal is logged. Reads of controls,
 * lists or cells never set give an empty Text or a count of 0 instead of failing, and handlers of
 * clicks, timers and other events are dropped, so they never run.
 */
#pragma once
// The window toolkit of tests: windows that keep their texts and list rows in memory
// and write what happens to them (shown, run modally, message boxes, the message
// loop) into a log. Message boxes return at once, as if the user had closed them.
// A test that needs more derives from them and overrides only those operations.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/window_toolkit.h"

namespace signmaker::fakes {

using Log = std::vector<std::string>;

class FakeWindow : public platform::Window {
 public:
  // Seeds texts from the definition so GetText returns a control's initial text before any
  // SetText; a later control of the same name replaces an earlier one.
  FakeWindow(const platform::WindowDef& definition, Log& log) : name_(definition.name), log_(log) {
    for (const auto& control : definition.controls) texts_[control.name] = control.text;
  }

  Text GetText(std::string_view control) const override {
    const auto found = texts_.find(Text(control));
    return found == texts_.end() ? Text() : found->second;
  }
  void SetText(std::string_view control, const Text& text) override { texts_[Text(control)] = text; }
  std::u32string CharactersLost(std::string_view) const override { return {}; }
  bool IsChecked(std::string_view) const override { return false; }
  void SetEnabled(std::string_view, bool) override {}
  void SetBusy(bool) override {}
  platform::Status SetPicture(std::string_view, Bytes) override { return {}; }
  Bytes Picture(std::string_view) const override { return {}; }
  void RemoveAllRows(std::string_view list) override { rows_[Text(list)].clear(); }
  // Returns the new row's index: on a list of 2 rows it appends a third and returns 2. A list
  // never touched before is made empty here first.
  int AppendRow(std::string_view list) override {
    auto& rows = rows_[Text(list)];
    rows.emplace_back();
    return static_cast<int>(rows.size()) - 1;
  }
  int RowCount(std::string_view list) const override {
    const auto found = rows_.find(Text(list));
    return found == rows_.end() ? 0 : static_cast<int>(found->second.size());
  }
  // Rows out of range are ignored, so a write to row 3 of a 3-row list changes nothing; columns
  // have no bound and any int makes a cell.
  void SetCell(std::string_view list, int row, int column, const Text& text) override {
    if (row >= 0 && row < RowCount(list)) rows_[Text(list)][static_cast<std::size_t>(row)][column] = text;
  }
  Text Cell(std::string_view list, int row, int column) const override {
    if (row < 0 || row >= RowCount(list)) return {};
    // at cannot throw here: a missing list has 0 rows, so the range check above has already
    // returned.
    const auto& cells = rows_.at(Text(list))[static_cast<std::size_t>(row)];
    const auto found = cells.find(column);
    return found == cells.end() ? Text() : found->second;
  }
  int Selection(std::string_view) const override { return -1; }
  void SetSelection(std::string_view, int) override {}
  void OnCreated(std::function<void()> handler) override { created_ = std::move(handler); }
  void OnClicked(std::string_view, std::function<void()>) override {}
  void OnMousePressed(std::string_view, platform::MouseButton, std::function<void()>) override {}
  void OnRowFocused(std::string_view, std::function<void()>) override {}
  void OnTimer(std::string_view, std::function<void()>) override {}
  void OnShortcut(platform::Shortcut, std::function<void()>) override {}
  void SetContextMenu(std::string_view, std::vector<platform::MenuItem>) override {}
  void OnDragOut(std::string_view, std::function<platform::DraggedFile()>) override {}
  void Show() override {
    Created();
    log_.push_back("Show " + name_);
  }
  void RunModal() override {
    Created();
    log_.push_back("RunModal " + name_);
  }
  void Close() override {}
  bool ChooseSaveFile(const Text&, const platform::Path&, const Text&, platform::Path*) override { return false; }

 private:
  void Created() {
    // exchange clears the handler before calling it, so a second Show, or a Show made from inside
    // the handler, does not run it again.
    if (created_) std::exchange(created_, nullptr)();
  }

  Text name_;
  Log& log_;
  std::map<Text, Text> texts_;
  std::map<Text, std::vector<std::map<int, Text>>> rows_;
  std::function<void()> created_;
};

class FakeToolkit : public platform::WindowToolkit {
 public:
  explicit FakeToolkit(Log& log) : log_(log) {}
  std::unique_ptr<platform::Window> OpenWindow(const platform::WindowDef& definition) override {
    return std::make_unique<FakeWindow>(definition, log_);
  }
  void ShowMessageBox(const Text& text, const Text& caption) override {
    log_.push_back("MessageBox " + caption + " " + text);
  }
  int RunMessageLoop() override {
    log_.push_back("RunMessageLoop");
    return 0;
  }
  void PostToWindowThread(std::function<void()>) override {}
  void OpenUrl(const Text&) override {}
  platform::Status CopyPicture(const Bytes&) override { return {}; }

 private:
  Log& log_;
};

}  // namespace signmaker::fakes
