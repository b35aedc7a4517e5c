#pragma once
// The statuses of failed WinInet requests.

#include <windows.h>

#include <chrono>
#include <string_view>

#include "platform/status.h"

namespace signmaker::platform::win32 {

// The status of a WinInet call that failed with `error` on a request to `authority`
// ("host:port"): CannotConnect, TimedOut (after `limit`), RedirectRefused, BadReply or
// CutShort (`replyArrived`: the reply's headers had come), with WinInet's own text.
Status InternetFailure(DWORD error, std::string_view authority, std::chrono::milliseconds limit, bool replyArrived);

// The status of the thread's work on a request that was given up, which nobody reads.
Status GivenUp();

// WinInet is missing from the system folder or lacks an entry point.
Status WinInetMissing();

}  // namespace signmaker::platform::win32
