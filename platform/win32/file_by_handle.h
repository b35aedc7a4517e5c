#pragma once
// Naming and removing an open file through its own handle (opened with DELETE access):
// the file acted on is the one open, whatever its name names by now, and no other
// process that looks into the folder meanwhile can make the call fail.

#include <windows.h>

#include <string>

#include "platform/status.h"

namespace signmaker::platform::win32 {

// Gives the open `file` the full path `target`, replacing a file or a link of that
// name as a whole (a link is never followed). A folder of that name is refused.
Status RenameByHandle(HANDLE file, const std::wstring& target);

// Marks the open `file` for deletion: it goes when its last handle closes.
Status DeleteByHandle(HANDLE file);

}  // namespace signmaker::platform::win32
