/*
 * Formats one access-log line per reply, quoting the request's method and target so that neither
 * can split the line's fields.
 */
#include "services/access_log.h"

#include <cstdio>
#include <ctime>

namespace signmaker::services {

// The text is escaped byte by byte: bytes from 0x80 up pass unchanged, so UTF-8 stays whole. A tab
// becomes \x09 and a quote becomes \".
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      // The longest escape, "\x7F", needs five bytes with its terminator, which fits in eight.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string AccessLogLine(const AccessEntry& entry) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(entry.time);
  std::tm utc{};
  // POSIX gmtime_r fills the fields in UTC, matching the trailing Z of the format.
  gmtime_r(&seconds, &utc);
  char time[32];
  std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &utc);

  std::string line = time;
  line += ' ';
  line += entry.client;
  line += ' ';
  line += entry.host.empty() ? std::string_view("-") : entry.host;
  // The method and target are quoted together, so a space or quote in the target stays inside one
  // field.
  line += ' ' + Quoted(std::string(entry.method) + " " + std::string(entry.target));
  line += ' ' + std::to_string(entry.status) + ' ' + std::to_string(entry.bodyBytes) + ' ' +
          std::to_string(entry.duration.count()) + "ms";
  if (!entry.note.empty()) {
    line += ' ';
    line += entry.note;
  }
  return line;
}

}  // namespace signmaker::services
