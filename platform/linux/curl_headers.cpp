/*
 * Turns a caller's block of header lines, split at "\r\n", into a libcurl header list, then adds
 * an empty "Accept:", "Expect:" or "Content-Type:" line for each of the three the caller did not
 * give, so that libcurl drops its own default for it.
 */
#include "platform/linux/curl_headers.h"

#include <array>
#include <string>

#include "text/ascii.h"

namespace signmaker::platform::curl {
namespace {

bool Append(HeaderList& list, const std::string& entry) {
  curl_slist* grown = curl_slist_append(list.get(), entry.c_str());
  if (grown == nullptr) return false;
  // On success libcurl returns the list's head. Releasing before the reset keeps that head from
  // being freed while it is still in use.
  list.release();
  list.reset(grown);
  return true;
}

}  // namespace

HeaderList RequestHeaderList(std::string_view headers) {
  HeaderList list;
  std::array<std::string_view, 3> own_lines = {"Accept:", "Expect:", "Content-Type:"};
  std::array<bool, 3> caller_has{};
  std::size_t from = 0;
  while (from < headers.size()) {
    std::size_t end = headers.find("\r\n", from);
    if (end == std::string_view::npos) end = headers.size();
    const std::string_view line = headers.substr(from, end - from);
    // For a last line with no "\r\n", this steps past the end, which ends the loop.
    from = end + 2;
    if (line.empty()) continue;
    for (std::size_t i = 0; i < own_lines.size(); ++i) {
      if (StartsWithNoCase(line, own_lines[i])) caller_has[i] = true;
    }
    std::string entry(line);
    // libcurl drops "Name:" (it reads it as "remove Name"); "Name;" is its way of
    // sending a line with an empty value.
    const std::size_t colon = entry.find(':');
    if (colon != std::string::npos && entry.find_first_not_of(' ', colon + 1) == std::string::npos) {
      entry.resize(colon);
      entry += ';';
    }
    // A failed append gives null, and the lines built so far are freed with the list.
    if (!Append(list, entry)) return nullptr;
  }
  for (std::size_t i = 0; i < own_lines.size(); ++i) {
    if (!caller_has[i] && !Append(list, std::string(own_lines[i]))) return nullptr;
  }
  return list;
}

}  // namespace signmaker::platform::curl
