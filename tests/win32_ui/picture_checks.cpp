// Checks of the Win32 picture area's decoding and fitting, as a plain program: prints
// each case and exits 0 when all held. Run under Wine or on Windows.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_picture.h"
#include "platform/win32/win32_picture_decoder.h"

namespace {

using signmaker::Bytes;
using namespace signmaker::platform::win32;

// Number of checks that did not hold; main turns it into the exit code.
int failures = 0;

// Prints one line per check, marked "ok" or "FAIL", and counts each failure instead of stopping,
// so every case is reported in one run.
void Check(bool held, const std::string& what) {
  std::printf("%s %s\n", held ? "ok  " : "FAIL", what.c_str());
  if (!held) ++failures;
}

// Writes the most significant byte first, as PNG lengths, sizes and checksums need.
void PutU32BigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
// Little-endian, as BMP header fields and deflate stored-block lengths need.
void PutU16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void PutU32(Bytes& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

// Bitwise CRC-32 as PNG chunks use it: start at all ones, shift right with the reflected
// polynomial, invert at the end. The mask `0u - (crc & 1u)` is all ones when the low bit is set
// and zero otherwise, so the polynomial is applied without a branch.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Each chunk is length, type, data, CRC.
void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutU32BigEndian(png, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and data but not the length, so it starts after the length is written.
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutU32BigEndian(png, Crc32(png.data() + start, png.size() - start));
}

// An RGBA PNG of `width` x `height` whose header is honest; `rgba` holds the pixels (rows
// top to bottom), or nothing for a picture whose pixel data is missing.
Bytes MakePng(std::uint32_t width, std::uint32_t height, const Bytes& rgba) {
  // Fixed eight-byte PNG signature, followed by the IHDR, IDAT and IEND chunks.
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutU32BigEndian(header, width);
  PutU32BigEndian(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, no interlace
  PutChunk(png, "IHDR", header);
  Bytes raw;
  // Each scanline is a zero filter byte and then width * 4 bytes, so `rgba` must hold width *
  // height * 4 bytes. An empty `rgba` leaves `raw` empty while IHDR still claims the full size.
  for (std::uint32_t y = 0; y < height && !rgba.empty(); ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), rgba.begin() + y * width * 4, rgba.begin() + (y + 1) * width * 4);
  }
  // zlib stream of stored blocks.
  Bytes deflated = {0x78, 0x01};
  std::size_t at = 0;
  // A do-while, so an empty `raw` still yields one final stored block of length zero and the zlib
  // stream stays well formed.
  do {
    // A deflate stored block holds at most 65535 bytes.
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    // The final-block flag is set only on the block that reaches the end of `raw`.
    deflated.push_back(at + length == raw.size() ? 1 : 0);
    PutU16(deflated, static_cast<std::uint32_t>(length));
    // Stored blocks repeat their length as its ones' complement.
    PutU16(deflated, static_cast<std::uint32_t>(~length & 0xFFFF));
    deflated.insert(deflated.end(), raw.begin() + at, raw.begin() + at + length);
    at += length;
  } while (at < raw.size());
  // Adler-32 over the uncompressed bytes, which closes every zlib stream. Example: for raw {0, 1},
  // a goes 1, 1, 2 and b goes 1, 3, giving 0x00030002.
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

// A 24-bit bottom-up BMP; `bgr` holds the pixels top row first, or nothing for a picture
// whose pixel data is missing.
Bytes MakeBmp(std::int32_t width, std::int32_t height, const Bytes& bgr) {
  // Rows are padded to a multiple of four bytes. Width 2 gives (6 + 3) & ~3 = 8; width 1 gives (3
  // + 3) & ~3 = 4.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  Bytes bmp = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header. An empty `bgr` leaves the file
  // size at the headers alone.
  PutU32(bmp, 54 + (bgr.empty() ? 0 : stride * height));
  PutU32(bmp, 0);
  // Pixel data starts right after the two headers.
  PutU32(bmp, 54);
  PutU32(bmp, 40);
  PutU32(bmp, static_cast<std::uint32_t>(width));
  PutU32(bmp, static_cast<std::uint32_t>(height));
  // One plane at 24 bits per pixel.
  PutU16(bmp, 1);
  PutU16(bmp, 24);
  // Compression, image size, both resolutions and both colour counts, all zero.
  for (int i = 0; i < 6; ++i) PutU32(bmp, 0);
  // A positive height makes the BMP bottom-up, so rows are written from the last row of `bgr` back
  // to the first, each padded with zeros up to `stride`.
  for (std::int32_t y = height - 1; y >= 0 && !bgr.empty(); --y) {
    const auto row = bgr.begin() + y * width * 3;
    bmp.insert(bmp.end(), row, row + width * 3);
    bmp.resize(bmp.size() + stride - width * 3, 0);
  }
  return bmp;
}

// 2 x 1 GIF: a red pixel, then a blue one.
const Bytes Gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00,
                   0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
                   0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x0a, 0x00, 0x3b};

// 8 x 8 grey JPEG; its frame header (SOF0) starts at byte 89.
const Bytes Jpeg = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00,
                    0x01, 0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01,
                    0x01, 0x02, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x03, 0x02, 0x02, 0x02,
                    0x02, 0x05, 0x04, 0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06, 0x06,
                    0x07, 0x09, 0x08, 0x06, 0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a,
                    0x0a, 0x0a, 0x0a, 0x06, 0x08, 0x0b, 0x0c, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff,
                    0xc0, 0x00, 0x0b, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00,
                    0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x08,
                    0x01, 0x01, 0x00, 0x00, 0x3f, 0x00, 0x3f, 0xff, 0xd9};

// SOF0 begins with FF C0, then a two-byte length and a precision byte. With the frame at byte 89,
// the big-endian height is at 94–95 and the width at 96–97.
Bytes WithJpegSize(std::uint16_t width, std::uint16_t height) {
  Bytes jpeg = Jpeg;
  jpeg[94] = static_cast<std::uint8_t>(height >> 8);
  jpeg[95] = static_cast<std::uint8_t>(height);
  jpeg[96] = static_cast<std::uint8_t>(width >> 8);
  jpeg[97] = static_cast<std::uint8_t>(width);
  return jpeg;
}

// The first `count` bytes; `count` must not exceed the size.
Bytes Prefix(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

// "nothing" when decoding failed, otherwise "WxH" and at most the first 8 bytes, i.e. the first
// two pixels. A 2 x 1 red-then-blue result reads "2x1 0 0 255 255 255 0 0 255".
std::string Describe(const std::optional<PicturePixels>& picture) {
  if (!picture) return "nothing";
  std::string text = std::to_string(picture->width) + "x" + std::to_string(picture->height);
  for (std::size_t i = 0; i < picture->bgra.size() && i < 8; ++i)
    text += " " + std::to_string(picture->bgra[i]);
  return text;
}

void CheckDecoding() {
  // RGBA red then blue; the expected strings show it swapped into BGRA.
  const Bytes redBlue = {255, 0, 0, 255, 0, 0, 255, 255};
  // Red at alpha 128 premultiplies to 255 * 128 / 255 = 128, so it reads back as B 0, G 0, R 128,
  // A 128.
  const Bytes halfRedBlue = {255, 0, 0, 128, 0, 0, 255, 255};
  const Bytes redBlueBgr = {0, 0, 255, 255, 0, 0};
  const Bytes redBlueBgra = {0, 0, 255, 255, 255, 0, 0, 255};
  // Past the limits with all their pixel data, or with data that the decoder makes up
  // for: without the limits each would decode.
  const Bytes widePng = MakePng(MaxPictureSide + 1, 1, Bytes((MaxPictureSide + 1) * 4, 0x7F));
  const Bytes png = MakePng(2, 1, redBlue);
  // Row 0 is red and row 1 blue; MakeBmp stores row 1 first in the file, so the decoder has to
  // flip the rows back.
  const Bytes bmpTopRow = MakeBmp(1, 2, {0, 0, 255, 255, 0, 0});  // red above blue

  // Each case pairs input bytes with the Describe() text of the expected result, so failures print
  // what was actually decoded.
  const struct {
    const char* name;
    Bytes bytes;
    std::string expected;  // Describe() of the expected result
  } cases[] = {
      {"PNG: pixels in BGRA order", png, "2x1 0 0 255 255 255 0 0 255"},
      {"PNG: alpha premultiplied", MakePng(2, 1, halfRedBlue), "2x1 0 0 128 128 255 0 0 255"},
      {"BMP: pixels in BGRA order", MakeBmp(2, 1, redBlueBgr), Describe(PicturePixels{2, 1, redBlueBgra})},
      {"BMP: bottom-up rows come out top row first", bmpTopRow, "1x2 0 0 255 255 255 0 0 255"},
      {"GIF: pixels in BGRA order", Gif, "2x1 0 0 255 255 255 0 0 255"},
      {"JPEG: decoded at its size", Jpeg, "8x8 128 128 128 255 128 128 128 255"},
      {"PNG wider than the side limit: refused", widePng, "nothing"},
      {"JPEG wider than the side limit: refused", WithJpegSize(16385, 1), "nothing"},
      {"JPEG past the pixel limit: refused", WithJpegSize(8000, 8000), "nothing"},
      // Its pixel memory would pass what a 32-bit size can count.
      {"BMP far past both limits, without pixel data: refused", MakeBmp(30000, 30000, {}), "nothing"},
      {"PNG cut inside its pixel data: refused", Prefix(png, png.size() - 20), "nothing"},
      {"PNG signature alone", Prefix(png, 8), "nothing"},
      {"an HTML page", signmaker::BytesFromText("<html><body>404</body></html>"), "nothing"},
      {"no bytes", {}, "nothing"},
      {"JPEG signature before PNG data: not guessed",
       [&] {
         // A JPEG start marker in front of a complete PNG: the decoder must not skip ahead and
         // find the PNG.
         Bytes mixed = {0xFF, 0xD8, 0xFF};
         mixed.insert(mixed.end(), png.begin(), png.end());
         return mixed;
       }(),
       "nothing"},
  };
  for (const auto& item : cases) {
    // Each case is reported on its own, with its name and the actual result.
    const std::string got = Describe(DecodePictureWin32(item.bytes));
    Check(got == item.expected, std::string(item.name) + " (" + got + ")");
  }
}

// Every prefix of each good picture, and each picture with one byte inverted: decoding
// returns, and whatever it gives lies within the limits and holds all its pixels.
void CheckDamagedPictures() {
  // Sizes follow from the builders: the PNG is 8 + 25 + 32 + 12 = 77 bytes, and the BMP is 54 + 8
  // = 62 bytes.
  const Bytes pictures[] = {MakePng(2, 1, {255, 0, 0, 255, 0, 0, 255, 255}),
                            MakeBmp(2, 1, {0, 0, 255, 255, 0, 0}), Gif, Jpeg};
  int decoded = 0, tried = 0;
  bool sound = true;
  // A failed decode is acceptable. A successful one must have positive sides within MaxPictureSide
  // and exactly width * height * 4 bytes of pixels.
  auto attempt = [&](const Bytes& bytes) {
    ++tried;
    const auto picture = DecodePictureWin32(bytes);
    if (!picture) return;
    ++decoded;
    sound = sound && picture->width > 0 && picture->height > 0 &&
            static_cast<unsigned>(picture->width) <= MaxPictureSide &&
            static_cast<unsigned>(picture->height) <= MaxPictureSide &&
            picture->bgra.size() == static_cast<std::size_t>(picture->width) * picture->height * 4;
  };
  for (const Bytes& picture : pictures) {
    // Every strict prefix, from no bytes up to all but the last byte; the PNG alone gives 77
    // prefixes.
    for (std::size_t length = 0; length < picture.size(); ++length) attempt(Prefix(picture, length));
    for (std::size_t at = 0; at < picture.size(); ++at) {
      Bytes damaged = picture;
      // Flipping all eight bits of one byte at a time damages magic numbers, sizes and checksums
      // in turn.
      damaged[at] ^= 0xFF;
      attempt(damaged);
    }
  }
  Check(sound, "damaged pictures: " + std::to_string(tried) + " tried, " + std::to_string(decoded) +
                   " still decoded, each within the limits and whole");
}

void CheckFitting() {
  // Expectations are traced for a 440 x 456 area. The wide case scales 880 x 456 by one half to
  // 440 x 228, leaving (456 − 228) / 2 = 114 above it, so it spans top 134 to bottom 362.
  const RECT area{10, 20, 450, 476};  // 440 x 456, as the main window's picture area
  const struct {
    const char* name;
    SIZE picture;
    RECT expected;
  } cases[] = {
      {"wide picture: full width, centred vertically", {880, 456}, {10, 134, 450, 362}},
      {"tall picture: full height, centred horizontally", {440, 912}, {120, 20, 340, 476}},
      {"small picture: not enlarged, centred", {100, 50}, {180, 223, 280, 273}},
      {"exact fit", {440, 456}, {10, 20, 450, 476}},
      {"odd difference: the extra pixel right and below", {439, 455}, {10, 20, 449, 475}},
      {"one pixel high strip stays visible", {100000, 1}, {10, 247, 450, 248}},
  };
  for (const auto& item : cases) {
    // The strip scales to well under one pixel high but keeps a height of 1, centred with (456 −
    // 1) / 2 = 227 rows above it, so top = 20 + 227 = 247.
    const RECT got = FitPicture(item.picture, area);
    Check(got.left == item.expected.left && got.top == item.expected.top &&
              got.right == item.expected.right && got.bottom == item.expected.bottom,
          std::string("fit: ") + item.name + " (" + std::to_string(got.left) + "," + std::to_string(got.top) +
              "," + std::to_string(got.right) + "," + std::to_string(got.bottom) + ")");
  }
}

void CheckShrinking() {
  // Four pixels averaged into one; one-to-one columns keep their own pixels.
  const PicturePixels square{
      2, 2, {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 101, 101, 101, 255}};
  // (0 + 100 + 200 + 101) / 4 = 100.25 comes out as 100.
  Check(ShrinkPicture(square, 1, 1).bgra == Bytes{100, 100, 100, 255}, "shrink: 2x2 to 1x1 averages");
  // Column 0 averages 0 and 200 to 100; column 1 averages 100 and 101 to 100.5, which comes out as
  // 101, so halves are not dropped.
  Check(ShrinkPicture(square, 2, 1).bgra == Bytes{100, 100, 100, 255, 101, 101, 101, 255},
        "shrink: 2x2 to 2x1 averages each column's rows");
}

}  // namespace

int main() {
  CheckDecoding();
  CheckDamagedPictures();
  CheckFitting();
  CheckShrinking();
  std::printf("%d failed\n", failures);
  // A nonzero exit tells a script that at least one check failed.
  return failures == 0 ? 0 : 1;
}
