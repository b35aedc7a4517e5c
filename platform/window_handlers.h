#pragma once
// The event handlers of a window, kept once for every window toolkit: a backend's window
// derives from HandledWindow, which takes the registrations of Window, and raises an
// event when one of its controls reports it. The backend keeps only its primitives.

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window_toolkit.h"

namespace signmaker::platform {

class HandledWindow : public Window {
 public:
  void OnCreated(std::function<void()> handler) final;
  void OnClicked(std::string_view button, std::function<void()> handler) final;
  void OnMousePressed(std::string_view control, MouseButton button, std::function<void()> handler) final;
  void OnRowFocused(std::string_view list, std::function<void()> handler) final;
  void OnTimer(std::string_view timer, std::function<void()> handler) final;
  void OnShortcut(Shortcut shortcut, std::function<void()> handler) final;
  void SetContextMenu(std::string_view control, std::vector<MenuItem> items) final;
  void OnDragOut(std::string_view control, std::function<DraggedFile()> file) final;

 protected:
  // Each runs the handler registered for the event, if any, on the calling thread (the
  // window thread). A handler may replace or remove itself while it runs. Nothing it
  // throws leaves the call: it would unwind through the window system's frames.
  //
  // The created handler runs the first time only; RaiseCreated returns whether this
  // was the first time.
  bool RaiseCreated();
  void RaiseClicked(std::string_view control) const;
  void RaisePressed(std::string_view control, MouseButton button) const;
  void RaiseRowFocused(std::string_view list) const;
  void RaiseTimer(std::string_view timer) const;
  // False when no handler is registered for the shortcut: the key then goes on as usual.
  bool RaiseShortcut(Shortcut shortcut) const;
  // The texts of the context menu of `control`, in order; empty for none.
  std::vector<Text> ContextMenuTexts(std::string_view control) const;
  // Runs the handler of item `index` of the context menu of `control`, if there is one.
  void RaiseMenuItem(std::string_view control, int index) const;
  // True when `control` has a handler for drags out of it.
  bool DragsOut(std::string_view control) const;
  // The file that a drag out of `control` carries; nullopt when the control has no
  // handler or the file is empty.
  std::optional<DraggedFile> FileToDrag(std::string_view control) const;

 private:
  using Handlers = std::map<Text, std::function<void()>, std::less<>>;

  static void Run(std::function<void()> handler);

  std::function<void()> created_;
  bool createdRaised_ = false;
  Handlers clicked_;
  Handlers rowFocused_;
  Handlers timers_;
  std::map<std::pair<Text, MouseButton>, std::function<void()>, std::less<>> pressed_;
  std::map<Shortcut, std::function<void()>> shortcuts_;
  std::map<Text, std::vector<MenuItem>, std::less<>> menus_;
  std::map<Text, std::function<DraggedFile()>, std::less<>> dragOut_;
};

}  // namespace signmaker::platform
