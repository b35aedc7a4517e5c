/*
 * Each registration is stored in a map keyed by the control's name (by name and mouse button for
 * presses, by shortcut for shortcuts), and a later registration for the same key replaces the
 * earlier one. The Raise methods look the handler up with Registered and pass it to Run. Run
 * swallows whatever the handler throws. Nothing here knows a control's kind, so a backend may
 * raise any event for any name, and a name with no handler is simply ignored.
 */
#include "platform/window_handlers.h"

namespace signmaker::platform {
namespace {

// The handler registered under `key`; an empty function for none.
template <typename Map, typename Key>
typename Map::mapped_type Registered(const Map& handlers, const Key& key) {
  // The maps compare with std::less<>, so a string_view key is looked up without first building a
  // Text.
  const auto found = handlers.find(key);
  // The handler is returned by value, so the caller holds its own copy while the map entry may be
  // replaced or erased.
  return found != handlers.end() ? found->second : typename Map::mapped_type();
}

}  // namespace

void HandledWindow::OnCreated(std::function<void()> handler) { created_ = std::move(handler); }

void HandledWindow::OnClicked(std::string_view button, std::function<void()> handler) {
  // Text(button) copies the caller's view into the key, so the key outlives the string it came
  // from.
  clicked_.insert_or_assign(Text(button), std::move(handler));
}

void HandledWindow::OnMousePressed(std::string_view control, MouseButton button, std::function<void()> handler) {
  pressed_.insert_or_assign(std::pair(Text(control), button), std::move(handler));
}

void HandledWindow::OnRowFocused(std::string_view list, std::function<void()> handler) {
  rowFocused_.insert_or_assign(Text(list), std::move(handler));
}

void HandledWindow::OnTimer(std::string_view timer, std::function<void()> handler) {
  timers_.insert_or_assign(Text(timer), std::move(handler));
}

void HandledWindow::OnShortcut(Shortcut shortcut, std::function<void()> handler) {
  shortcuts_.insert_or_assign(shortcut, std::move(handler));
}

void HandledWindow::SetContextMenu(std::string_view control, std::vector<MenuItem> items) {
  menus_.insert_or_assign(Text(control), std::move(items));
}

void HandledWindow::OnDragOut(std::string_view control, std::function<DraggedFile()> file) {
  dragOut_.insert_or_assign(Text(control), std::move(file));
}

bool HandledWindow::RaiseCreated() {
  // The flag is set before the handler runs, so a handler that throws, or that leads back into
  // RaiseCreated, still runs at most once.
  if (createdRaised_) return false;
  createdRaised_ = true;
  Run(created_);
  return true;
}

void HandledWindow::RaiseClicked(std::string_view control) const { Run(Registered(clicked_, control)); }

void HandledWindow::RaisePressed(std::string_view control, MouseButton button) const {
  Run(Registered(pressed_, std::pair(Text(control), button)));
}

void HandledWindow::RaiseRowFocused(std::string_view list) const { Run(Registered(rowFocused_, list)); }

void HandledWindow::RaiseTimer(std::string_view timer) const { Run(Registered(timers_, timer)); }

bool HandledWindow::RaiseShortcut(Shortcut shortcut) const {
  // A registered but empty function counts as no handler here, and the key goes on as usual.
  const std::function<void()> handler = Registered(shortcuts_, shortcut);
  if (!handler) return false;
  Run(handler);
  return true;
}

std::vector<Text> HandledWindow::ContextMenuTexts(std::string_view control) const {
  std::vector<Text> texts;
  if (const auto found = menus_.find(control); found != menus_.end()) {
    for (const MenuItem& item : found->second) texts.push_back(item.text);
  }
  return texts;
}

void HandledWindow::RaiseMenuItem(std::string_view control, int index) const {
  const auto found = menus_.find(control);
  // An index outside the item list does nothing: for a menu of three items, 3 and -1 are both
  // ignored.
  if (found == menus_.end() || index < 0 || index >= static_cast<int>(found->second.size())) return;
  Run(found->second[static_cast<std::size_t>(index)].chosen);
}

bool HandledWindow::DragsOut(std::string_view control) const {
  // Converting the std::function to bool tests whether it is non-empty, so a registered empty
  // function reads as no handler.
  return static_cast<bool>(Registered(dragOut_, control));
}

std::optional<DraggedFile> HandledWindow::FileToDrag(std::string_view control) const {
  const std::function<DraggedFile()> file = Registered(dragOut_, control);
  if (!file) return std::nullopt;
  try {
    DraggedFile dragged = file();
    // A file with no bytes is treated like a handler that threw: there is no file to drag.
    if (dragged.bytes.empty()) return std::nullopt;
    return dragged;
  } catch (...) {
    return std::nullopt;
  }
}

void HandledWindow::Run(std::function<void()> handler) {
  // A copy of the registered handler, so that the handler may replace itself.
  if (!handler) return;
  try {
    handler();
  } catch (...) {
  }
}

}  // namespace signmaker::platform
