#pragma once
// A failed system call of the Linux backends as a Status.

#include <string_view>

#include "platform/status.h"

namespace signmaker::platform {

// The status of a call that failed with `error` (an errno value): NoSpace for a full
// disk or quota, NotRegularFile for a link where none is followed, otherwise
// SystemError; the reason is the system's own text, in the program's GBK.
Status ErrnoStatus(int error);

}  // namespace signmaker::platform
