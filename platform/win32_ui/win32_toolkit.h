#pragma once
// The Win32 backend of WindowToolkit.

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "platform/win32/win32_handle.h"
#include "platform/win32_ui/win32_window.h"
#include "platform/window_toolkit.h"

namespace signmaker::platform::win32 {

class Win32WindowToolkit final : public WindowToolkit, private ShownWindows {
 public:
  // Makes OLE and the common controls ready, registers the window classes and creates
  // the toolkit's own message window. The thread that constructs it is the window thread.
  Win32WindowToolkit();
  ~Win32WindowToolkit() override;
  Win32WindowToolkit(const Win32WindowToolkit&) = delete;
  Win32WindowToolkit& operator=(const Win32WindowToolkit&) = delete;

  std::unique_ptr<Window> OpenWindow(const WindowDef& definition) override;
  void ShowMessageBox(const Text& text, const Text& caption) override;
  int RunMessageLoop() override;
  void PostToWindowThread(std::function<void()> task) override;
  void OpenUrl(const Text& url) override;
  Status CopyPicture(const Bytes& picture) override;

 private:
  static LRESULT CALLBACK TasksProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Opened() override;
  void Closed() override;
  // Runs the queued tasks, oldest first, until the queue is empty.
  void RunTasks();

  bool oleReady_ = false;  // OLE, for dragging files out and the system's dialogs
  int shownWindows_ = 0;
  std::mutex tasksLock_;
  std::deque<std::function<void()>> tasks_;
  UniqueWindow tasksWindow_;  // message-only
};

}  // namespace signmaker::platform::win32
