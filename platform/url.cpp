/*
 * Splits a URL's text into scheme flag, authority and request target with PiecesOf, which both
 * AuthorityOf and ParseUrl build on. ParseUrl then takes a trailing ":port" off the authority and
 * checks what is left as the host. The Url members derive the port connected to, the "host:port"
 * text, the Host line and the origin from the parsed record alone.
 */
#include "platform/url.h"

#include <algorithm>
#include <string>

#include "platform/http_rules.h"
#include "text/ascii.h"

namespace signmaker::platform {
namespace {

// A URL's pieces around its authority.
struct Pieces {
  bool secure = false;         // it begins with "https://"
  std::string_view authority;  // after the scheme's "://" (if any), up to the first "/", "?" or "#"
  std::string_view rest;       // from there on
};

Pieces PiecesOf(std::string_view url) {
  Pieces pieces;
  pieces.secure = StartsWithNoCase(url, "https://");
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  // find_first_of gives npos when the URL has no "/", "?" or "#", so min makes the whole remainder
  // the authority and rest empty.
  const std::size_t end = std::min(url.find_first_of("/?#"), url.size());
  pieces.authority = url.substr(0, end);
  pieces.rest = url.substr(end);
  return pieces;
}

}  // namespace

bool IsHttpUrl(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
         url.find("://") == std::string_view::npos;
}

Text AuthorityOf(std::string_view url) {
  const Pieces pieces = PiecesOf(url);
  Text authority(pieces.authority);
  // Any colon counts as a port already named, so "a.b" over http becomes "a.b:80" while "a.b:8080"
  // stays as written.
  if (authority.find(':') == Text::npos) authority += ":" + std::to_string(DefaultPort(pieces.secure));
  return authority;
}

int Url::Port() const { return port >= 1 && port <= 65535 ? port : DefaultPort(secure); }

Text Url::Authority() const { return host + ":" + std::to_string(Port()); }

Text Url::HostLine() const {
  // The port is left out only when it is the scheme's own: host "a" over https gives "a" on 443
  // and "a:8443" on 8443.
  if (Port() == DefaultPort(secure)) return host;
  return Authority();
}

Text Url::Origin() const { return (secure ? "https://" : "http://") + Authority(); }

std::optional<Url> ParseUrl(std::string_view url) {
  // Only "http://", "https://" or no "://" at all: the scheme that PiecesOf passes over
  // is one of the two.
  if (!IsHttpUrl(url)) return std::nullopt;
  const Pieces pieces = PiecesOf(url);
  Url parts;
  parts.secure = pieces.secure;
  parts.path = Text(pieces.rest);
  parts.port = DefaultPort(parts.secure);
  std::string_view authority = pieces.authority;
  // The last colon splits off the port. "host:" leaves digits empty, so the default port set above
  // stays.
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
    if (!digits.empty()) {
      int port = 0;
      for (const char c : digits) {
        // Checking before each multiply keeps int far from overflow: "700000" is 70000 after five
        // digits and is refused at the sixth; "65536" and "0" pass the loop and are refused just
        // below.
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
