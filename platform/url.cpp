#include "platform/url.h"

#include <algorithm>
#include <string>

#include "platform/http_rules.h"
#include "text/ascii.h"

namespace signmaker::platform {

int Url::Port() const { return port >= 1 && port <= 65535 ? port : DefaultPort(secure); }

Text Url::Authority() const { return host + ":" + std::to_string(Port()); }

Text Url::HostLine() const {
  if (Port() == DefaultPort(secure)) return host;
  return Authority();
}

Text Url::Origin() const { return (secure ? "https://" : "http://") + Authority(); }

std::optional<Url> ParseUrl(std::string_view url) {
  if (!http::IsHttpUrl(url)) return std::nullopt;
  Url parts;
  if (StartsWithNoCase(url, "https://")) {
    parts.secure = true;
    url.remove_prefix(8);
  } else if (StartsWithNoCase(url, "http://")) {
    url.remove_prefix(7);
  }
  const std::size_t slash = std::min(url.find_first_of("/?#"), url.size());
  std::string_view authority = url.substr(0, slash);
  parts.path = Text(url.substr(slash));
  parts.port = DefaultPort(parts.secure);
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
    if (!digits.empty()) {
      int port = 0;
      for (const char c : digits) {
        if (c < '0' || c > '9' || port > 65535) return std::nullopt;
        port = port * 10 + (c - '0');
      }
      if (port < 1 || port > 65535) return std::nullopt;
      parts.port = port;
    }
  }
  if (!http::IsPlainHost(authority)) return std::nullopt;
  parts.host = Text(authority);
  return parts;
}

}  // namespace signmaker::platform
