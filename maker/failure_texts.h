#pragma once
// What the main window tells the user when a make or a save fails: one short line of
// Chinese for a message box.

#include "platform/status.h"
#include "platform/types.h"

namespace signmaker {

// Why a request failed, in a few words: "无法连接服务器", "服务器响应超时", ...
Text FailurePhrase(const platform::Status& why);

// " (状态 N)" for a reply status that is no success; empty for 2xx and for none.
Text ReplyStatusNote(int status);

}  // namespace signmaker
