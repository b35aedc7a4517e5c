#pragma once
// The Qt backend of WindowToolkit.

#include "platform/window_toolkit.h"

namespace signmaker::platform::qt {

class QtWindowToolkit final : public WindowToolkit {
 public:
  // Starts the application object unless one exists, and gives the program its
  // default font and its windows the program's icon: the pictures that the program
  // carries as Qt resources under ":/icons" (app/), one per size.
  QtWindowToolkit();

  std::unique_ptr<Window> OpenWindow(const WindowDef& definition) override;
  void ShowMessageBox(const Text& text, const Text& caption) override;
  int RunMessageLoop() override;
  void PostToWindowThread(std::function<void()> task) override;
  void OpenUrl(const Text& url) override;
  Status CopyPicture(const Bytes& picture) override;
};

}  // namespace signmaker::platform::qt
