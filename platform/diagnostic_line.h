#pragma once
// The form of one line of the diagnostic log, the same for both backends.

#include <string_view>

#include "platform/status.h"
#include "platform/types.h"

namespace signmaker::platform {

// The longest line the log takes; a longer one is cut and ends in "...".
inline constexpr std::size_t DiagnosticLineLimit = 2000;

// "signmaker: ATTEMPTED: REASON" as GBK text, without a line break. Texts from servers
// end up in both parts, so control bytes become "?", which keeps one failure on one
// line, and the line is cut at DiagnosticLineLimit bytes.
Text DiagnosticLine(std::string_view attempted, const Status& why);

}  // namespace signmaker::platform
