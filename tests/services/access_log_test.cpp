/*
 * Checks that AccessLogLine writes one entry as a single line: time, client, host (a dash when
 * empty), the quoted method and target, status, body bytes, duration in milliseconds, and the note
 * only when there is one. Quoted wraps text in double quotes and backslash-escapes quotes and
 * backslashes. It writes CR, LF and DEL as \xHH and passes UTF-8 bytes through untouched.
 */
#include "services/access_log.h"

#include <gtest/gtest.h>

namespace signmaker::services {
namespace {

TEST(AccessLogTest, OneLinePerReplyWithWhatIsKnownOfTheRequest) {
  // 2024-03-01T08:09:10Z
  const auto time = std::chrono::system_clock::from_time_t(1709280550);
  struct Case {
    std::string host, target;
    int status;
    std::uint64_t bytes;
    std::string note;
    std::string line;
  };
  // In the last case the target's quote and line ends are escaped, yet the note is written as
  // given, quotes and all.
  const Case cases[] = {
      {"download.signmaker.example", "/vink.zip", 206, 1024, "range=0-1023",
       "2024-03-01T08:09:10Z 10.0.0.7 download.signmaker.example \"GET /vink.zip\" 206 1024 12ms range=0-1023"},
      {"", "/vink.zip", 421, 40, "", "2024-03-01T08:09:10Z 10.0.0.7 - \"GET /vink.zip\" 421 40 12ms"},
      {"a", "/x\"y\r\n", 404, 0, "\"late\"", "2024-03-01T08:09:10Z 10.0.0.7 a \"GET /x\\\"y\\x0D\\x0A\" 404 0 12ms \"late\""},
  };
  for (const Case& c : cases) {
    AccessEntry entry;
    entry.time = time;
    entry.client = "10.0.0.7";
    entry.host = c.host;
    entry.method = "GET";
    entry.target = c.target;
    entry.status = c.status;
    entry.bodyBytes = c.bytes;
    entry.duration = std::chrono::milliseconds(12);
    entry.note = c.note;
    EXPECT_EQ(AccessLogLine(entry), c.line);
  }
}

TEST(AccessLogTest, QuotingKeepsALineOneLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"GET /a b", "\"GET /a b\""},
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
      {"line\r\nnext\x7F", "\"line\\x0D\\x0Anext\\x7F\""},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\"\xE4\xB8\xAD\xE6\x96\x87\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(Quoted(text), quoted);
}

}  // namespace
}  // namespace signmaker::services
