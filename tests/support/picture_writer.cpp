/*
 * WritePng and WriteBmp build uncompressed pictures byte by byte from the caller's samples, with
 * no image library. A PNG holds an 8-bit RGBA header chunk, one data chunk of zlib stored blocks
 * closed by an Adler-32 sum, and an end chunk, each chunk ending in a CRC-32 of its type and data.
 * An empty sample buffer gives a file with headers and no pixel rows.
 */
#include "tests/support/picture_writer.h"

#include <algorithm>
#include <cstddef>

namespace signmaker::testing {
namespace {

void PutU32BigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutU16LittleEndian(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32LittleEndian(Bytes& out, std::uint32_t value) {
  PutU16LittleEndian(out, value & 0xFFFF);
  PutU16LittleEndian(out, value >> 16);
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The reflected CRC-32 of PNG, one bit at a time: 0u - (crc & 1) is all ones when the low bit
    // is set, so the polynomial is XORed in only then.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutU32BigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  // The CRC covers the type and data, not the length, hence start is taken after the length is
  // written.
  PutU32BigEndian(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

Bytes WritePng(std::uint32_t width, std::uint32_t height, const Bytes& rgba) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutU32BigEndian(header, width);
  PutU32BigEndian(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, no interlace
  PutChunk(png, "IHDR", header);
  Bytes raw;
  for (std::uint32_t y = 0; y < height && !rgba.empty(); ++y) {
    raw.push_back(0);  // no filter
    // Each row is a filter byte then width*4 bytes, so a 2x1 picture gives 9 raw bytes.
    raw.insert(raw.end(), rgba.begin() + y * width * 4, rgba.begin() + (y + 1) * width * 4);
  }
  // A zlib stream of stored blocks.
  Bytes deflated = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    // Stored blocks hold at most 65535 bytes and the last is flagged 1; when raw is empty the do
    // loop still writes one empty final block.
    deflated.push_back(at + length == raw.size() ? 1 : 0);
    PutU16LittleEndian(deflated, static_cast<std::uint32_t>(length));
    PutU16LittleEndian(deflated, static_cast<std::uint32_t>(~length & 0xFFFF));
    deflated.insert(deflated.end(), raw.begin() + at, raw.begin() + at + length);
    at += length;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutU32BigEndian(deflated, b << 16 | a);
  PutChunk(png, "IDAT", deflated);
  PutChunk(png, "IEND", {});
  return png;
}

Bytes WriteBmp(std::int32_t width, std::int32_t height, const Bytes& bgr) {
  // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and gets a stride of 16.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  Bytes bmp = {'B', 'M'};
  PutU32LittleEndian(bmp, 54 + (bgr.empty() ? 0 : stride * height));
  PutU32LittleEndian(bmp, 0);
  PutU32LittleEndian(bmp, 54);
  PutU32LittleEndian(bmp, 40);
  PutU32LittleEndian(bmp, static_cast<std::uint32_t>(width));
  PutU32LittleEndian(bmp, static_cast<std::uint32_t>(height));
  PutU16LittleEndian(bmp, 1);
  PutU16LittleEndian(bmp, 24);
  for (int i = 0; i < 6; ++i) PutU32LittleEndian(bmp, 0);
  // Rows are written bottom row first, as a positive height requires, each padded with zeros up to
  // the stride.
  for (std::int32_t y = height - 1; y >= 0 && !bgr.empty(); --y) {
    const auto row = bgr.begin() + y * width * 3;
    bmp.insert(bmp.end(), row, row + width * 3);
    bmp.resize(bmp.size() + stride - width * 3, 0);
  }
  return bmp;
}

}  // namespace signmaker::testing
