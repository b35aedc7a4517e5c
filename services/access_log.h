#pragma once
// The lines of the services' access log: one per reply.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/http_request.h"

namespace signmaker::services {

struct AccessEntry {
  std::chrono::system_clock::time_point time;  // when the reply went out
  std::string_view client;                     // the client's address
  const HttpRequest* request = nullptr;        // nothing when no head could be read
  int status = 0;
  std::uint64_t bodyBytes = 0;          // of the reply
  std::chrono::milliseconds duration{};  // from the head's first byte to the reply's end
  std::string_view note;                // what the handler or the server adds; may be empty
};

// "2025-05-20T10:00:00Z 127.0.0.1 www.vobta.example "POST /p/re119.php" 200 5123 12ms NOTE":
// time in UTC, client, host ("-" when none), method and target quoted ("-" when no
// head was read), status, body bytes, duration, then the note when there is one.
std::string AccessLogLine(const AccessEntry& entry);

// `text` in double quotes for a log line: printable ASCII and UTF-8 as they are, quotes
// and backslashes escaped with a backslash, control bytes as \xHH.
std::string Quoted(std::string_view text);

}  // namespace signmaker::services
