#pragma once
// A request to the services' HTTP server, as the HTTP library has read it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace signmaker::services {

using HttpField = std::pair<std::string, std::string>;  // name and value

struct HttpRequest {
  std::string method;              // "GET", "POST", ...
  std::string path;                // the target's path, escapes decoded, without the query
  std::string host;                // the Host line's host: lower case, without port; "" for none
  std::vector<HttpField> headers;  // in order
  std::vector<HttpField> query;    // the query's parameters, decoded, in order
  std::string body;

  // The value of the first header named `name` (in any case), or "".
  std::string_view Header(std::string_view name) const;
  // The value of the query's first parameter `name`, or "".
  std::string_view Param(std::string_view name) const;
};

// The host that a Host line names ("Example.org:8080" gives "example.org", "[::1]:80"
// gives "[::1]"), in lower case; "" when it holds other characters than a host's.
std::string HostOfLine(std::string_view line);

}  // namespace signmaker::services
