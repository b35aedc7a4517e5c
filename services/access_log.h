#pragma once
// The lines of the services' access log: one per reply. They carry the request's
// method, host and target, the reply's status, size and time, and what the services
// add (a style, a size); never the words people write.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace signmaker::services {

struct AccessEntry {
  std::chrono::system_clock::time_point time;  // when the reply was done with
  std::string_view client;                     // the client's address
  std::string_view host;                       // the Host line's host; "" for none
  std::string_view method;
  std::string_view target;                     // as the log may show it
  int status = 0;
  std::uint64_t bodyBytes = 0;           // of the reply
  std::chrono::milliseconds duration{};  // from the request's head to the reply's end
  std::string_view note;                 // what the services or the server add; may be empty
};

// "2025-05-20T10:00:00Z 127.0.0.1 www.vobta.example "POST /p/re119.php" 200 5123 12ms NOTE":
// time in UTC, client, host ("-" when none), method and target quoted, status, body
// bytes, duration, then the note when there is one.
std::string AccessLogLine(const AccessEntry& entry);

// `text` in double quotes for a log line: printable ASCII and UTF-8 as they are, quotes
// and backslashes escaped with a backslash, control bytes as \xHH.
std::string Quoted(std::string_view text);

}  // namespace signmaker::services
