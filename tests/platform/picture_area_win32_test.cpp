// The Win32 picture area: how it decodes each format (PNG and JPEG through the decoders
// shared with Linux, BMP and GIF through the system's imaging component), what it
// refuses, and how it fits and shrinks a picture into the area.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/jpeg/jpeg_reader.h"
#include "platform/win32_ui/win32_picture.h"
#include "platform/win32_ui/win32_picture_decoder.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_writer.h"

namespace signmaker::platform::win32 {
namespace {

using signmaker::testing::RepeatLastScan;
using signmaker::testing::WithFrameSize;
using signmaker::testing::WriteBmp;
using signmaker::testing::WritePng;
using signmaker::testing::WriteJpeg;

// 2 x 1 GIF: a red pixel, then a blue one.
const Bytes Gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00,
                   0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
                   0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x0a, 0x00, 0x3b};

Bytes Prefix(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

// The size and the first two pixels' bytes.
std::string Describe(const std::optional<PicturePixels>& picture) {
  if (!picture) return "nothing";
  std::string text = std::to_string(picture->width) + "x" + std::to_string(picture->height);
  for (std::size_t i = 0; i < picture->bgra.size() && i < 8; ++i) text += " " + std::to_string(picture->bgra[i]);
  return text;
}

TEST(PictureAreaWin32, DecodesEachFormatIntoPremultipliedBgra) {
  const Bytes redBlue = {255, 0, 0, 255, 0, 0, 255, 255};
  const Bytes halfRedBlue = {255, 0, 0, 128, 0, 0, 255, 255};
  const struct {
    const char* name;
    Bytes bytes;
    std::string expected;  // Describe() of the result
  } cases[] = {
      {"PNG: pixels in BGRA order", WritePng(2, 1, redBlue), "2x1 0 0 255 255 255 0 0 255"},
      {"PNG: alpha premultiplied", WritePng(2, 1, halfRedBlue), "2x1 0 0 128 128 255 0 0 255"},
      {"BMP: pixels in BGRA order", WriteBmp(2, 1, {0, 0, 255, 255, 0, 0}), "2x1 0 0 255 255 255 0 0 255"},
      {"BMP: bottom-up rows come out top row first", WriteBmp(1, 2, {0, 0, 255, 255, 0, 0}),
       "1x2 0 0 255 255 255 0 0 255"},
      {"GIF: pixels in BGRA order", Gif, "2x1 0 0 255 255 255 0 0 255"},
      {"JPEG: grey at its size", WriteJpeg(8, 8, {128}, {.colours = JCS_GRAYSCALE}),
       "8x8 128 128 128 255 128 128 128 255"},
      {"JPEG: as many scans as allowed",
       WriteJpeg(8, 8, {128}, {.colours = JCS_GRAYSCALE, .bands = jpeg::MaxJpegScans - 1}),
       "8x8 128 128 128 255 128 128 128 255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(DecodePictureWin32(c.bytes)), c.expected);
  }
}

TEST(PictureAreaWin32, JpegColoursComeOutInBgraOrder) {
  const std::optional<PicturePixels> picture = DecodePictureWin32(WriteJpeg(4, 4, {200, 40, 90}));
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->bgra.size(), 4u * 4 * 4);
  EXPECT_NEAR(picture->bgra[0], 90, 3);
  EXPECT_NEAR(picture->bgra[1], 40, 3);
  EXPECT_NEAR(picture->bgra[2], 200, 3);
  EXPECT_EQ(picture->bgra[3], 255);
}

TEST(PictureAreaWin32, RefusesPicturesPastTheLimitsAndBytesOfNoPicture) {
  const Bytes png = WritePng(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
  const Bytes jpeg = WriteJpeg(8, 8, {128}, {.colours = JCS_GRAYSCALE});
  const Bytes fourScans = WriteJpeg(64, 64, {128}, {.colours = JCS_GRAYSCALE, .bands = 1, .levels = 2});
  Bytes jpegBeforePng = png;
  jpegBeforePng.insert(jpegBeforePng.begin(), {0xFF, 0xD8, 0xFF});
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      // Past the limits with all their pixel data, or with data that the decoder makes
      // up for: without the limits each would decode.
      {"PNG wider than the side limit", WritePng(MaxPictureSide + 1, 1, Bytes((MaxPictureSide + 1) * 4, 0x7F))},
      {"JPEG wider than the side limit", WithFrameSize(jpeg, 16385, 1)},
      {"JPEG past the pixel limit", WithFrameSize(jpeg, 8000, 8000)},
      // Its pixel memory would pass what a 32-bit size can count.
      {"BMP far past both limits, without pixel data", WriteBmp(30000, 30000, {})},
      // A small file that would hold the window while each scan passes over the picture.
      {"JPEG of one scan too many",
       WriteJpeg(8, 8, {128}, {.colours = JCS_GRAYSCALE, .bands = jpeg::MaxJpegScans})},
      {"JPEG of 20,000 scans", RepeatLastScan(fourScans, 20000 - 4)},
      {"PNG cut inside its pixel data", Prefix(png, png.size() - 20)},
      {"PNG signature alone", Prefix(png, 8)},
      {"an HTML page", BytesFromText("<html><body>404</body></html>")},
      {"no bytes", {}},
      {"JPEG signature before PNG data: not guessed", jpegBeforePng},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(DecodePictureWin32(c.bytes)), "nothing");
  }
}

// Every prefix of each good picture, and each picture with one byte inverted: decoding
// returns, and whatever it gives lies within the limits and holds all its pixels.
TEST(PictureAreaWin32, DamagedPicturesDecodeWithinTheLimitsOrNotAtAll) {
  const Bytes pictures[] = {WritePng(2, 1, {255, 0, 0, 255, 0, 0, 255, 255}), WriteBmp(2, 1, {0, 0, 255, 255, 0, 0}),
                            Gif, WriteJpeg(8, 8, {128}, {.colours = JCS_GRAYSCALE})};
  auto expectSound = [](const Bytes& bytes) {
    const auto picture = DecodePictureWin32(bytes);
    if (!picture) return;
    EXPECT_GT(picture->width, 0);
    EXPECT_GT(picture->height, 0);
    EXPECT_LE(static_cast<unsigned>(picture->width), MaxPictureSide);
    EXPECT_LE(static_cast<unsigned>(picture->height), MaxPictureSide);
    EXPECT_EQ(picture->bgra.size(), static_cast<std::size_t>(picture->width) * picture->height * 4);
  };
  for (const Bytes& picture : pictures) {
    for (std::size_t length = 0; length < picture.size(); ++length) expectSound(Prefix(picture, length));
    for (std::size_t at = 0; at < picture.size(); ++at) {
      Bytes damaged = picture;
      damaged[at] ^= 0xFF;
      expectSound(damaged);
    }
  }
}

TEST(PictureAreaWin32, FitsPicturesIntoTheArea) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT got = FitPicture(c.picture, area);
    EXPECT_EQ(std::vector<long>({got.left, got.top, got.right, got.bottom}),
              std::vector<long>({c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
  }
}

TEST(PictureAreaWin32, ShrinkingAveragesThePixelsEachTargetPixelCovers) {
  // Four pixels averaged into one; one-to-one columns keep their own pixels.
  const PicturePixels square{2, 2, {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 101, 101, 101, 255}};
  EXPECT_EQ(ShrinkPicture(square, 1, 1).bgra, (Bytes{100, 100, 100, 255}));
  EXPECT_EQ(ShrinkPicture(square, 2, 1).bgra, (Bytes{100, 100, 100, 255, 101, 101, 101, 255}));
}

}  // namespace
}  // namespace signmaker::platform::win32
