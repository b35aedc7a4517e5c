/*
 * Decodes one UTF-8 sequence at a byte offset and checks whole texts with it. IsUtf8 stops at the
 * first sequence DecodeUtf8 marks invalid and otherwise steps by each sequence's length.
 */
#include "text/utf8.h"

namespace signmaker {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Char DecodeUtf8(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  Utf8Char read;
  std::size_t length = 0;
  if (lead < 0x80) {
    read.point = lead;
    read.valid = true;
    return read;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    read.point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    read.point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    read.point = lead & 0x07;
  } else {
    return read;
  }
  std::size_t got = 1;
  while (got < length && at + got < bytes.size() && IsContinuation(static_cast<unsigned char>(bytes[at + got]))) {
    read.point = (read.point << 6) | (static_cast<unsigned char>(bytes[at + got]) & 0x3F);
    ++got;
  }
  // Too few continuation bytes leave length at 1; cutOff is set only when the run stopped at the
  // end of the input rather than at a foreign byte.
  if (got < length) {
    read.cutOff = at + got == bytes.size();
    return read;
  }
  read.length = length;
  const bool overlong = (length == 3 && read.point < 0x800) || (length == 4 && read.point < 0x10000);
  const bool surrogate = read.point >= 0xD800 && read.point <= 0xDFFF;
  read.valid = !overlong && !surrogate && read.point <= 0x10FFFF;
  return read;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char read = DecodeUtf8(bytes, at);
    if (!read.valid) return false;
    at += read.length;
  }
  return true;
}

}  // namespace signmaker
