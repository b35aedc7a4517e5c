#pragma once
// Pictures put on the system's clipboard.

#include <windows.h>

#include "platform/status.h"
#include "platform/types.h"

namespace signmaker::platform::win32 {

// Puts the picture that `picture` holds on the clipboard, opened for `owner`: as PNG
// (the registered format "PNG", which picture programs and browsers paste) and as a
// device-independent bitmap (CF_DIB, 24-bit, its transparent parts over white), which
// every program that takes pictures pastes. Fails with NotPicture for bytes that show as
// no picture, with SystemError when the clipboard cannot be taken or written; the
// clipboard then keeps what it held, or is empty when it failed after being emptied.
Status PutPictureOnClipboard(HWND owner, const Bytes& picture);

}  // namespace signmaker::platform::win32
