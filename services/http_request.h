#pragma once
// A request to the services' HTTP server: its head read from untrusted bytes, and its
// body.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace signmaker::services {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // as sent, e.g. "/fcg-bin/cgi_get_portrait.fcg?uins=1"
  std::string path;    // the target's path: up to "?", without scheme and host
  std::string query;   // after "?", without it; empty when there is none
  std::string host;    // from the Host line (or an absolute target): lower case, no port
  int minorVersion = 1;                                      // HTTP/1.x
  std::vector<std::pair<std::string, std::string>> headers;  // in order, values trimmed
  std::uint64_t contentLength = 0;                           // bytes of body that follow
  bool expectsContinue = false;                              // "Expect: 100-continue"
  bool keepAlive = true;  // the client lets the connection carry another request
  std::string body;

  // The value of the first header named `name` (in any case), or "".
  std::string_view Header(std::string_view name) const;
  // The decoded value of the query's first parameter `name`, or "" when it has none or
  // its escapes are broken.
  std::string Param(std::string_view name) const;
};

// A request head as read, or the status that answers a head which cannot be served.
struct HeadReading {
  std::optional<HttpRequest> request;
  int status = 0;       // when there is no request: 400, 501 or 505
  std::string problem;  // when there is no request: why, in a few words
};

// Reads a request head: the request line and the header lines, each ended by CRLF (a
// bare LF is taken as well), up to and including the empty line that ends them; `head`
// holds nothing else. The request line is "METHOD TARGET HTTP/1.x" with single blanks;
// the target is a path starting with "/" or an absolute http URL. Refused with 400: a
// malformed line, a header name with blanks or other characters than a token's, a folded
// header, control characters in a value, no Host line in HTTP/1.1 or several, a host that
// is no host name or address, a Content-Length that is not a number, or several that
// differ. With 501: any Transfer-Encoding (bodies come with a Content-Length only). With
// 505: a version other than HTTP/1.0 or HTTP/1.1.
HeadReading ReadRequestHead(std::string_view head);

}  // namespace signmaker::services
