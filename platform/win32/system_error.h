#pragma once
// A failed system call of the Windows backends as a Status.

#include <windows.h>

#include "platform/status.h"

namespace signmaker::platform::win32 {

// The status of a call that failed with `error` (GetLastError): NoSpace for a full
// disk, SystemError otherwise; the reason is the system's own text, in the program's
// GBK, with the error's number.
Status ErrorStatus(DWORD error);

// The status of opening `path` as a file that failed with `error`: NotRegularFile when
// a folder is there (which the system refuses to open as a file), else ErrorStatus.
Status OpenFailure(const wchar_t* path, DWORD error);

}  // namespace signmaker::platform::win32
