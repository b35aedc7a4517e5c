#pragma once
// An http or https URL taken apart once, where a request is made, and handed to the
// HTTP clients as it is: the scheme, the host, the port and the request target. Plain
// functions and a small record; any thread.

#include <optional>
#include <string_view>

#include "platform/types.h"

namespace signmaker::platform {

// The port of a scheme, for a URL that names none.
constexpr int DefaultPort(bool secure) { return secure ? 443 : 80; }

struct Url {
  bool secure = false;  // https; otherwise http
  Text host;            // the host name as written, without a port
  int port = 0;         // 1 to 65535; any other value stands for the scheme's own port
  Text path = "/";      // the request target as written: path and query (a fragment is not sent)

  // The port connected to: `port`, or the scheme's own when `port` is no port.
  int Port() const;
  // "host:port", for saying where a request went.
  Text Authority() const;
  // The value of the Host line: the host, and ":port" unless that is the scheme's own.
  Text HostLine() const;
  // "http://host:port" or "https://host:port", to which the request target is joined.
  Text Origin() const;
};

// True for an http or https URL, and for a URL without a scheme (plain HTTP).
bool IsHttpUrl(std::string_view url);

// The "host:port" of a URL, for saying where a request went: the text between its
// scheme (if any) and the first "/", "?" or "#", with the scheme's own port when it
// names none. Any text gives one, for the URL a client library reports back.
Text AuthorityOf(std::string_view url);

// An http or https URL taken apart: "http://" or "https://" in any case, or no scheme
// (plain HTTP); the host up to the first "/", "?" or "#"; a ":port" after it of 1 to
// 65535 (an empty one is the scheme's own); the rest is the path. nullopt for another
// scheme, a host that is not plain (http::IsPlainHost) or a port that is no such number.
std::optional<Url> ParseUrl(std::string_view url);

}  // namespace signmaker::platform
