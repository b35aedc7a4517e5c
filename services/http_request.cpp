/*
 * Looks up headers and query parameters of a request, and reduces a Host line to a lower-case host
 * or to "".
 */
#include "services/http_request.h"

#include <algorithm>

#include "web/text_ops.h"

namespace signmaker::services {
namespace {

// Lowers ASCII letters only; every other byte, including non-ASCII ones, compares as it is.
char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerLetter(x) == LowerLetter(y); });
}

}  // namespace

std::string_view HttpRequest::Header(std::string_view name) const {
  // The first match wins when a header repeats.
  for (const auto& [field, value] : headers) {
    if (SameLetters(field, name)) return value;
  }
  return {};
}

std::string_view HttpRequest::Param(std::string_view name) const {
  for (const auto& [field, value] : query) {
    // Query names match exactly, case included, unlike header names.
    if (field == name) return value;
  }
  return {};
}

std::string HostOfLine(std::string_view line) {
  std::string_view host = line;
  if (line.starts_with('[')) {
    // The host is cut just after the ']'. Without a ']', find gives npos, npos + 1 wraps to 0, and
    // the host becomes empty.
    host = line.substr(0, line.find(']') + 1);
  } else if (const std::size_t colon = line.rfind(':'); colon != std::string_view::npos) {
    host = line.substr(0, colon);
  }
  const bool plain = std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view(".-_~[]:").find(c) != std::string_view::npos;
  });
  // Any other character, such as a space, '/', '@' or a non-ASCII byte, yields "" as if there were
  // no Host line.
  return plain ? Lower(std::string(host)) : std::string();
}

}  // namespace signmaker::services
