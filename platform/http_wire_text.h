#pragma once
// Small helpers over the ASCII text of HTTP on the wire (header names and values, URL
// schemes), shared by the HTTP backends. Any thread.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace signmaker::platform {

// True when `text` begins with `prefix`, ASCII letters compared without case.
inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// `text` without spaces, tabs and line breaks at either end.
inline std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The number a Content-Length value writes (a sign allowed, at most 18 digits);
// nullopt when it is empty or not such a number.
inline std::optional<std::int64_t> ContentLengthValue(std::string_view value) {
  if (value.empty()) return std::nullopt;
  const bool negative = value.front() == '-';
  if (negative) value.remove_prefix(1);
  if (value.empty() || value.size() > 18) return std::nullopt;
  std::int64_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return negative ? -length : length;
}

// `path` as the target of a request line: a "/" put before it where it has none, and
// spaces and control bytes percent-encoded, as are the bytes above 0x7E when
// `encodeHighBytes` holds; every other byte goes as given.
inline std::string RequestTargetOf(std::string_view path, bool encodeHighBytes) {
  std::string target = path.empty() || path.front() != '/' ? "/" : "";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || (encodeHighBytes && byte > 0x7F)) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      target += escaped;
    } else {
      target += c;
    }
  }
  return target;
}

}  // namespace signmaker::platform
