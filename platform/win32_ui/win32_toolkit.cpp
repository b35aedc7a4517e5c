/*
 * Runs the Win32 backend of the window toolkit. The constructor readies OLE and the common
 * controls, registers the form, picture-area and tasks window classes, and makes a message-only
 * window whose procedure runs tasks queued from any thread. Windows made by OpenWindow report
 * Opened and Closed back through the ShownWindows base. RunMessageLoop pumps messages only while
 * that count is above zero, so Closed posts an empty message to wake the loop and make it look
 * again.
 */
#include "platform/win32_ui/win32_toolkit.h"

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <utility>

#include "platform/win32/wide_text.h"
#include "platform/win32_ui/win32_clipboard.h"
#include "platform/win32_ui/win32_picture.h"

namespace signmaker::platform::win32 {
namespace {

constexpr wchar_t TasksClass[] = L"SignmakerTasks";
// Posted to the tasks window for each queued task.
constexpr UINT RunTasksMessage = WM_APP + 1;

}  // namespace

// oleReady_ records whether OleInitialize succeeded, so the destructor calls OleUninitialize only
// to balance a successful call.
Win32WindowToolkit::Win32WindowToolkit() : oleReady_(SUCCEEDED(::OleInitialize(nullptr))) {
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterFormClass(instance);
  RegisterPictureAreaClass(instance);

  WNDCLASSEXW tasksClass{};
  // Registration is skipped when the class already exists in this module, so a second registration
  // attempt does not fail.
  if (!::GetClassInfoExW(instance, TasksClass, &tasksClass)) {
    tasksClass.cbSize = sizeof tasksClass;
    tasksClass.lpfnWndProc = &Win32WindowToolkit::TasksProc;
    tasksClass.hInstance = instance;
    tasksClass.lpszClassName = TasksClass;
    ::RegisterClassExW(&tasksClass);
  }
  // The toolkit's this pointer is the creation parameter; TasksProc stores it at WM_NCCREATE and
  // reads it back for each RunTasksMessage.
  tasksWindow_.Reset(
      ::CreateWindowExW(0, TasksClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));
}

Win32WindowToolkit::~Win32WindowToolkit() {
  tasksWindow_.Reset();
  if (oleReady_) ::OleUninitialize();
}

std::unique_ptr<Window> Win32WindowToolkit::OpenWindow(const WindowDef& definition) {
  return std::make_unique<Win32Window>(definition, static_cast<ShownWindows&>(*this));
}

void Win32WindowToolkit::ShowMessageBox(const Text& text, const Text& caption) {
  ::MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | MB_TASKMODAL);
}

int Win32WindowToolkit::RunMessageLoop() {
  // Ends either when no shown windows remain or when PumpMessage meets WM_QUIT or an error, which
  // it posts again.
  while (shownWindows_ > 0 && PumpMessage()) {
  }
  return 0;
}

void Win32WindowToolkit::PostToWindowThread(std::function<void()> task) {
  {
    const std::lock_guard<std::mutex> lock(tasksLock_);
    tasks_.push_back(std::move(task));
  }
  // Each message runs whatever is queued by then; one that finds the queue empty does
  // nothing. A message that cannot be posted leaves its task to the next one.
  ::PostMessageW(tasksWindow_.Get(), RunTasksMessage, 0, 0);
}

void Win32WindowToolkit::OpenUrl(const Text& url) {
  ::ShellExecuteW(nullptr, L"open", Wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

Status Win32WindowToolkit::CopyPicture(const Bytes& picture) {
  return PutPictureOnClipboard(tasksWindow_.Get(), picture);
}

LRESULT CALLBACK Win32WindowToolkit::TasksProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  if (message == RunTasksMessage) {
    // The stored pointer is zero until WM_NCCREATE has run, and then no task is run.
    if (auto* self = reinterpret_cast<Win32WindowToolkit*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      self->RunTasks();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void Win32WindowToolkit::RunTasks() {
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard<std::mutex> lock(tasksLock_);
      if (tasks_.empty()) return;
      // Each task is taken out under the lock but run after it is released, so a task may call
      // PostToWindowThread itself without deadlocking.
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Nothing thrown may unwind through the window system's frames.
    try {
      if (task) task();
    } catch (...) {
    }
  }
}

void Win32WindowToolkit::Opened() { ++shownWindows_; }

void Win32WindowToolkit::Closed() {
  // The guard keeps the count from going below zero when Closed is called more often than Opened.
  if (shownWindows_ > 0) --shownWindows_;
  // Wakes the message loop, which looks at the count after each message.
  if (shownWindows_ == 0) ::PostMessageW(tasksWindow_.Get(), WM_NULL, 0, 0);
}

}  // namespace signmaker::platform::win32
