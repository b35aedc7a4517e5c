#pragma once
// What the tree's HTTP client puts on the wire by itself, for tests that compare the
// bytes reaching a server on both backends. The request line, the caller's header
// lines in their order and the body are the same on both; these are the differences:
//
// | on the wire                        | libcurl (Linux)            | WinInet (Windows)                  |
// |------------------------------------|----------------------------|------------------------------------|
// | Host                               | first line                 | first line                         |
// | Content-Length (a body is sent)    | after the caller's lines   | right after Host                   |
// | User-Agent from the agent          | after Host                 | after Host and Content-Length      |
// | Pragma: no-cache (Open)            | after the caller's lines   | before the caller's lines          |
// | a caller's line "Name:value"       | as given                   | "Name: value" (one space after ":")|
// | dot segments in the path           | sent as given              | resolved ("/a/../b" is "/b")       |
// | percent-encoded bytes of the path  | small hex digits, before   | capital hex digits, the query's    |
// |                                    | the query only             | too                                |
//
// Neither adds Accept, Accept-Encoding, Expect, Connection, Proxy-Connection or
// Cache-Control lines. What comes back differs in two cases of broken replies:
//
// | the reply                          | libcurl (Linux)            | WinInet under Wine                 |
// |------------------------------------|----------------------------|------------------------------------|
// | a header line over 4,095 bytes     | kept whole                 | cut to 4,095 bytes                 |
// | the connection closes inside the   | no reply                   | a reply with the lines so far      |
// | header block                       |                            |                                    |

#include <optional>
#include <string>
#include <string_view>

namespace signmaker::testing {

// True in the Windows tree.
#ifdef _WIN32
inline constexpr bool WinInetClient = true;
#else
inline constexpr bool WinInetClient = false;
#endif

// The caller's header text ("\r\n"-separated, no trailing break) as the client writes
// it on the wire, each line followed by "\r\n".
inline std::string WrittenLines(std::string_view headers) {
  std::string written;
  while (!headers.empty()) {
    const std::size_t end = std::min(headers.find("\r\n"), headers.size());
    std::string_view line = headers.substr(0, end);
    headers.remove_prefix(std::min(headers.size(), end + 2));
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (WinInetClient && colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      written += std::string(line.substr(0, colon)) + ": " + std::string(value);
    } else {
      written += line;
    }
    written += "\r\n";
  }
  return written;
}

// The head of a request of Send: the request line, Host, the agent's User-Agent line
// (when `agent` is given), the caller's lines and Content-Length (when given), in the
// client's order, with the empty line at the end.
inline std::string ExpectedSendHead(std::string_view requestLine, std::string_view host,
                                    const std::optional<std::string>& agent, std::string_view headers,
                                    const std::optional<std::string>& contentLength) {
  std::string head = std::string(requestLine) + "\r\nHost: " + std::string(host) + "\r\n";
  const std::string length = contentLength ? "Content-Length: " + *contentLength + "\r\n" : "";
  if (WinInetClient) head += length;
  if (agent) head += "User-Agent: " + *agent + "\r\n";
  head += WrittenLines(headers);
  if (!WinInetClient) head += length;
  return head + "\r\n";
}

}  // namespace signmaker::testing
