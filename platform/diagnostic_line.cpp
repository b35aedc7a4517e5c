/*
 * Builds one log line "signmaker: attempted: reason" and cuts it to DiagnosticLineLimit bytes
 * ending in "...". Control bytes then become "?".
 */
#include "platform/diagnostic_line.h"

namespace signmaker::platform {

Text DiagnosticLine(std::string_view attempted, const Status& why) {
  Text line = "signmaker: ";
  line += attempted;
  line += ": ";
  line += why.IsOk() ? Text("no failure") : why.Reason();
  // A 2500-byte line keeps 1997 bytes plus "...", exactly 2000.
  if (line.size() > DiagnosticLineLimit) line = line.substr(0, DiagnosticLineLimit - 3) + "...";
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return line;
}

}  // namespace signmaker::platform
