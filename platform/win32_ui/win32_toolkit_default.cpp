// The process's window toolkit on Windows.

#include "platform/win32_ui/win32_toolkit.h"

namespace signmaker::platform {

WindowToolkit& WindowToolkit::Default() {
  static win32::Win32WindowToolkit toolkit;
  return toolkit;
}

}  // namespace signmaker::platform
