// Code conversion on glibc iconv. One conversion descriptor per call, so that any
// number of threads can convert at once.

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/code_conversion.h"
#include "platform/linux/iconv_descriptor.h"
#include "text/text_ops.h"
#include "text/utf8.h"

namespace signmaker::platform {
namespace {

constexpr std::string_view Utf16Native =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// A descriptor converting from `from` to `to`; none when iconv knows no such conversion.
IconvDescriptor OpenConverter(std::string_view from, std::string_view to) {
  return IconvDescriptor(iconv_open(std::string(to).c_str(), std::string(from).c_str()));
}

// How many bytes of the source text that iconv refused make up one unit to replace.
using SkipRule = std::size_t (*)(std::string_view rest);

// A byte that starts no well-formed GBK character is a unit of its own.
std::size_t SkipGbk(std::string_view rest) { return std::max<std::size_t>(GbkUnitLength(rest), 1); }

// A sequence that iconv refused as a whole (an overlong form, a surrogate) is one unit.
std::size_t SkipUtf8(std::string_view rest) { return DecodeUtf8(rest, 0).length; }

std::size_t SkipUtf16(std::string_view rest) {
  if (rest.size() < 2) return rest.size();
  char16_t unit;
  std::memcpy(&unit, rest.data(), 2);
  if (unit >= 0xD800 && unit <= 0xDBFF && rest.size() >= 4) {
    char16_t next;
    std::memcpy(&next, rest.data() + 2, 2);
    if (next >= 0xDC00 && next <= 0xDFFF) return 4;
  }
  return 2;
}

// Appends `bytes` to `output`, a string of bytes or of UTF-16 units (iconv writes
// whole units, so the count is then even).
template <typename Output>
void AppendBytes(Output& output, const char* bytes, std::size_t count) {
  using Unit = typename Output::value_type;
  const std::size_t at = output.size();
  output.resize(at + count / sizeof(Unit));
  std::memcpy(output.data() + at, bytes, count / sizeof(Unit) * sizeof(Unit));
}

// Runs `input` through a converter from `from` to `to` into `output`, which has room
// reserved for `reserve` units so that a large text is not copied as it grows.
// Without a skip rule any refused or cut-off sequence fails the whole conversion;
// with one, each refused unit is replaced by `replacement` (bytes in `to`) and the
// conversion goes on.
template <typename Output>
Status Run(std::string_view input, std::string_view from, std::string_view to, SkipRule skip,
           std::string_view replacement, std::size_t reserve, Output& output) {
  const IconvDescriptor converter = OpenConverter(from, to);
  if (!converter) {
    return Status::NotConvertible("no conversion from " + Text(from) + " to " + Text(to));
  }
  output.reserve(reserve);
  char chunk[4096];
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  while (inLeft > 0) {
    char* out = chunk;
    std::size_t outLeft = sizeof chunk;
    const std::size_t result = iconv(converter.Get(), &in, &inLeft, &out, &outLeft);
    const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
    AppendBytes(output, chunk, sizeof chunk - outLeft);
    if (error == 0 || error == E2BIG) continue;
    if (skip == nullptr) {
      return Status::NotConvertible("byte " + std::to_string(input.size() - inLeft) + " is no " + Text(from) +
                                    " character that " + Text(to) + " can hold");
    }
    // EILSEQ: an invalid or unwritable unit; EINVAL: a unit cut off at the end.
    const std::size_t count =
        error == EINVAL ? inLeft : std::min(inLeft, skip(std::string_view(in, inLeft)));
    AppendBytes(output, replacement.data(), replacement.size());
    in += count;
    inLeft -= count;
  }
  // Returns a stateful encoder to its initial state; nothing for the encodings used here.
  char* out = chunk;
  std::size_t outLeft = sizeof chunk;
  iconv(converter.Get(), nullptr, nullptr, &out, &outLeft);
  AppendBytes(output, chunk, sizeof chunk - outLeft);
  return {};
}

// The bytes of UTF-16 units, without a copy.
std::string_view Utf16Bytes(std::u16string_view units) {
  return std::string_view(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

// A conversion's result, or the empty value when it failed.
template <typename Output>
Output Converted(std::string_view input, std::string_view from, std::string_view to, SkipRule skip,
                 std::string_view replacement, std::size_t reserve) {
  Output output;
  if (!Run(input, from, to, skip, replacement, reserve, output).IsOk()) return Output();
  return output;
}

class IconvCodeConversion final : public CodeConversion {
 public:
  Status Convert(const Bytes& bytes, std::string_view from, std::string_view to, Bytes* output) const override {
    const std::string_view input(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    output->clear();
    Status status = Run(input, from, to, nullptr, {}, bytes.size(), *output);
    if (!status.IsOk()) output->clear();
    return status;
  }

  // The room reserved is what the result needs at most (a GBK character is at most
  // three bytes of UTF-8, one UTF-16 unit; a UTF-16 unit at most two bytes of GBK),
  // so the result is never copied while it grows; pages it does not fill are never
  // touched.
  std::string GbkToUtf8(std::string_view gbk) const override {
    return Converted<std::string>(gbk, "GBK", "UTF-8", SkipGbk, "?", gbk.size() * 3 / 2 + 4);
  }

  Text Utf8ToGbk(std::string_view utf8) const override {
    return Converted<Text>(utf8, "UTF-8", "GBK", SkipUtf8, "?", utf8.size());
  }

  std::u16string GbkToUtf16(std::string_view gbk) const override {
    return Converted<std::u16string>(gbk, "GBK", Utf16Native, SkipGbk, Utf16Bytes(u"?"), gbk.size());
  }

  Text Utf16ToGbk(std::u16string_view utf16) const override {
    return Converted<Text>(Utf16Bytes(utf16), Utf16Native, "GBK", SkipUtf16, "?", utf16.size() * 2);
  }
};

}  // namespace

const CodeConversion& CodeConversion::Default() {
  // Never destroyed: download threads may still convert while the program ends.
  static const CodeConversion* const conversion = new IconvCodeConversion;
  return *conversion;
}

}  // namespace signmaker::platform
