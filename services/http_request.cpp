#include "services/http_request.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "services/url_form.h"

namespace signmaker::services {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// A character of a token: method names and header names.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar); }

bool IsVisible(char c) { return c > 0x20 && c < 0x7F; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The host of an authority "host[:port]" in lower case, or nothing when it is none: a
// name of letters, digits and ".-_~", or an address in brackets; the port, digits.
std::optional<std::string> HostOf(std::string_view authority) {
  std::string_view host = authority, port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
    const std::string_view inside = host.substr(1, host.size() - 2);
    if (inside.empty() || !std::all_of(inside.begin(), inside.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        })) {
      return std::nullopt;
    }
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  const bool nameOk = host.starts_with('[') || std::all_of(host.begin(), host.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '~';
                      });
  const bool portOk = std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!nameOk || !portOk || port.size() > 5) return std::nullopt;
  std::string lower(host);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower;
}

HeadReading Refused(int status, std::string problem) {
  HeadReading reading;
  reading.status = status;
  reading.problem = std::move(problem);
  return reading;
}

// Whether the comma-separated list `value` holds `token` (in any case).
bool ListHolds(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (SameLetters(Trimmed(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::string_view HttpRequest::Header(std::string_view name) const {
  for (const auto& [headerName, value] : headers) {
    if (SameLetters(headerName, name)) return value;
  }
  return {};
}

std::string HttpRequest::Param(std::string_view name) const {
  const auto fields = FormFields(query);
  if (!fields) return {};
  for (const auto& [fieldName, value] : *fields) {
    if (fieldName == name) return value;
  }
  return {};
}

HeadReading ReadRequestHead(std::string_view head) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    if (end == std::string_view::npos) return Refused(400, "the head does not end with an empty line");
    std::string_view line = head.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    head.remove_prefix(end + 1);
  }
  if (lines.size() < 2 || !lines.back().empty()) return Refused(400, "the head does not end with an empty line");
  lines.pop_back();

  HttpRequest request;
  const std::string_view requestLine = lines.front();
  const std::size_t firstBlank = requestLine.find(' ');
  const std::size_t secondBlank = firstBlank == std::string_view::npos ? firstBlank : requestLine.find(' ', firstBlank + 1);
  if (secondBlank == std::string_view::npos || requestLine.find(' ', secondBlank + 1) != std::string_view::npos) {
    return Refused(400, "malformed request line");
  }
  const std::string_view method = requestLine.substr(0, firstBlank);
  const std::string_view target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  const std::string_view version = requestLine.substr(secondBlank + 1);
  if (!IsToken(method) || target.empty() || !std::all_of(target.begin(), target.end(), IsVisible)) {
    return Refused(400, "malformed request line");
  }
  if (version == "HTTP/1.1" || version == "HTTP/1.0") {
    request.minorVersion = version.back() - '0';
  } else if (version.size() == 8 && version.starts_with("HTTP/") && std::isdigit(static_cast<unsigned char>(version[5])) &&
             version[6] == '.' && std::isdigit(static_cast<unsigned char>(version[7]))) {
    return Refused(505, "only HTTP/1.0 and HTTP/1.1 are served");
  } else {
    return Refused(400, "malformed request line");
  }
  request.method = method;
  request.target = target;

  // The target: a path, or an absolute URL whose authority names the host.
  std::string_view pathAndQuery = target;
  std::optional<std::string> targetHost;
  if (!target.starts_with('/')) {
    const std::size_t schemeEnd = target.find("://");
    const std::string_view scheme = schemeEnd == std::string_view::npos ? target : target.substr(0, schemeEnd);
    if (!SameLetters(scheme, "http") && !SameLetters(scheme, "https")) return Refused(400, "malformed request target");
    const std::string_view rest = target.substr(schemeEnd + 3);
    const std::size_t authorityEnd = std::min(rest.find('/'), rest.find('?'));
    targetHost = HostOf(rest.substr(0, authorityEnd));
    if (!targetHost || targetHost->empty()) return Refused(400, "malformed request target");
    pathAndQuery = authorityEnd == std::string_view::npos ? std::string_view("/") : rest.substr(authorityEnd);
  }
  const std::size_t question = pathAndQuery.find('?');
  request.path = pathAndQuery.substr(0, question);
  if (request.path.empty()) request.path = "/";
  if (question != std::string_view::npos) request.query = pathAndQuery.substr(question + 1);

  int hostLines = 0;
  std::optional<std::uint64_t> contentLength;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.starts_with(' ') || line.starts_with('\t')) return Refused(400, "folded header line");
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return Refused(400, "malformed header line");
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) {
          const auto byte = static_cast<unsigned char>(c);
          return (byte < 0x20 && c != '\t') || byte == 0x7F;
        })) {
      return Refused(400, "control character in a header value");
    }
    if (SameLetters(name, "Host")) {
      ++hostLines;
      const auto host = HostOf(value);
      if (!host) return Refused(400, "malformed Host line");
      request.host = *host;
    } else if (SameLetters(name, "Content-Length")) {
      std::uint64_t length = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
        return Refused(400, "malformed Content-Length");
      }
      if (contentLength && *contentLength != length) return Refused(400, "Content-Length lines differ");
      contentLength = length;
    } else if (SameLetters(name, "Transfer-Encoding")) {
      return Refused(501, "bodies come with a Content-Length, not a Transfer-Encoding");
    } else if (SameLetters(name, "Expect")) {
      request.expectsContinue = SameLetters(value, "100-continue");
    }
    request.headers.emplace_back(name, value);
  }
  if (hostLines > 1 || (hostLines == 0 && request.minorVersion == 1)) return Refused(400, "one Host line is needed");
  if (targetHost) request.host = *targetHost;
  request.contentLength = contentLength.value_or(0);
  const std::string_view connection = request.Header("Connection");
  request.keepAlive = request.minorVersion == 1 ? !ListHolds(connection, "close")
                                                : ListHolds(connection, "keep-alive") && !ListHolds(connection, "close");
  HeadReading reading;
  reading.request = std::move(request);
  return reading;
}

}  // namespace signmaker::services
