#pragma once
// What the program tells the user when a request, a file or a download fails: short
// Chinese words for a message box.

#include "platform/status.h"
#include "platform/types.h"

namespace signmaker {

// Why a request failed, in a few words: "无法连接服务器", "服务器响应超时", ...
Text FailurePhrase(const platform::Status& why);

// True when `why` is a failure of a server or of the way to it (no connection, a time
// limit, a reply that is not what was asked for), not one of this computer's.
bool IsServerFailure(const platform::Status& why);

// " (状态 N)" for a reply status that is no success; empty for 2xx and for none.
Text ReplyStatusNote(int status);

}  // namespace signmaker
