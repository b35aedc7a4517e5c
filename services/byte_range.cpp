/*
 * Turns a Range header and a resource size into the one byte span to send, an unsatisfiable
 * request, or the whole resource for anything this parser does not take.
 */
#include "services/byte_range.h"

#include <charconv>
#include <optional>

#include "text/ascii.h"

namespace signmaker::services {
namespace {

// A decimal number made of digits only; nothing for anything else or an overflow.
std::optional<std::uint64_t> Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes no sign or space, so "+5" and " 5" fail here, as does a number past 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ByteRange RangeOf(std::string_view header, std::uint64_t size) {
  const ByteRange whole;
  header = Trimmed(header);
  constexpr std::string_view unit = "bytes=";
  if (!StartsWithNoCase(header, unit)) return whole;
  const std::string_view ranges = Trimmed(header.substr(unit.size()));
  // A list of several ranges falls back to the whole resource rather than a multipart reply.
  if (ranges.find(',') != std::string_view::npos) return whole;
  const std::size_t dash = ranges.find('-');
  if (dash == std::string_view::npos) return whole;
  const std::string_view from = Trimmed(ranges.substr(0, dash));
  const std::string_view to = Trimmed(ranges.substr(dash + 1));

  if (from.empty()) {  // "-N": the last N bytes
    const auto count = Number(to);
    if (!count) return whole;
    // With size 1000, "-300" takes 300 and gives 700..999, "-5000" is clamped to 0..999, and "-0"
    // is unsatisfiable.
    if (*count == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable};
    const std::uint64_t taken = *count < size ? *count : size;
    return {ByteRange::Kind::Part, size - taken, size - 1};
  }
  const auto first = Number(from);
  if (!first) return whole;
  std::uint64_t last = 0;
  if (to.empty()) {
    // An open end means the last byte; on an empty resource first >= 0 then makes the request
    // unsatisfiable below.
    last = size == 0 ? 0 : size - 1;
  } else {
    const auto end = Number(to);
    // An end before the start makes the header ignored, not unsatisfiable.
    if (!end || *end < *first) return whole;
    last = *end;
  }
  // With size 1000, "1000-" is unsatisfiable and "500-2000" is clamped to 500..999.
  if (*first >= size) return {ByteRange::Kind::Unsatisfiable};
  if (last >= size) last = size - 1;
  return {ByteRange::Kind::Part, *first, last};
}

}  // namespace signmaker::services
