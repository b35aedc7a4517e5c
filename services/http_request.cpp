#include "services/http_request.h"

#include <algorithm>

#include "text/ascii.h"
#include "text/text_ops.h"

namespace signmaker::services {
std::string_view HttpRequest::Header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (EqualsNoCase(field, name)) return value;
  }
  return {};
}

std::string_view HttpRequest::Param(std::string_view name) const {
  for (const auto& [field, value] : query) {
    if (field == name) return value;
  }
  return {};
}

std::string HostOfLine(std::string_view line) {
  std::string_view host = line;
  if (line.starts_with('[')) {
    host = line.substr(0, line.find(']') + 1);
  } else if (const std::size_t colon = line.rfind(':'); colon != std::string_view::npos) {
    host = line.substr(0, colon);
  }
  const bool plain = std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view(".-_~[]:").find(c) != std::string_view::npos;
  });
  return plain ? Lower(std::string(host)) : std::string();
}

}  // namespace signmaker::services
