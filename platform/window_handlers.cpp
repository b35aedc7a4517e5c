#include "platform/window_handlers.h"

namespace signmaker::platform {
namespace {

// The handler registered under `key`; an empty function for none.
template <typename Map, typename Key>
std::function<void()> Registered(const Map& handlers, const Key& key) {
  const auto found = handlers.find(key);
  return found != handlers.end() ? found->second : std::function<void()>();
}

}  // namespace

void HandledWindow::OnCreated(std::function<void()> handler) { created_ = std::move(handler); }

void HandledWindow::OnClicked(std::string_view button, std::function<void()> handler) {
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

bool HandledWindow::RaiseCreated() {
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

void HandledWindow::Run(std::function<void()> handler) {
  // A copy of the registered handler, so that the handler may replace itself.
  if (!handler) return;
  try {
    handler();
  } catch (...) {
  }
}

}  // namespace signmaker::platform
