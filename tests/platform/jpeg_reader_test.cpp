// The JPEG decoder of both picture areas: the colours it gives for every kind of
// picture, what it refuses before it takes any pixel memory, and pictures cut short.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/jpeg/jpeg_reader.h"
#include "tests/support/jpeg_writer.h"

namespace signmaker::platform::jpeg {
namespace {

using signmaker::testing::JpegForm;
using signmaker::testing::RepeatLastScan;
using signmaker::testing::WithFrameSize;
using signmaker::testing::WriteJpeg;

// The scan cases write one scan per AC coefficient at most, in one level.
static_assert(MaxJpegScans + 1 <= 64, "WriteJpeg writes at most 64 scans in one level");

// The start-of-scan marker.
constexpr std::array<std::uint8_t, 2> ScanMarker = {0xFF, 0xDA};

// What DecodeJpegRgba gave, and how often it asked for memory.
struct Decoded {
  bool decoded = false;
  int asked = 0;
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  // The four bytes of the pixel at (x, y).
  std::vector<int> At(unsigned x, unsigned y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
  }
};

Decoded Decode(const Bytes& bytes) {
  Decoded result;
  result.decoded = DecodeJpegRgba(bytes, [&result](unsigned width, unsigned height) -> std::uint8_t* {
    ++result.asked;
    result.width = width;
    result.height = height;
    // Filled with a colour no case decodes to, so that rows left unwritten show.
    result.rgba.assign(static_cast<std::size_t>(width) * height * 4, 7);
    return result.rgba.data();
  });
  return result;
}

void ExpectNear(const std::vector<int>& pixel, const std::vector<int>& rgb) {
  EXPECT_NEAR(pixel[0], rgb[0], 3);
  EXPECT_NEAR(pixel[1], rgb[1], 3);
  EXPECT_NEAR(pixel[2], rgb[2], 3);
  EXPECT_EQ(pixel[3], 255);
}

TEST(JpegReader, PicturesOfEveryKindComeOutInTheirColours) {
  const std::vector<JSAMPLE> rose = {200, 40, 90};
  const std::vector<JSAMPLE> grey = {128};
  // Inks are stored inverted: 255 is no ink. Magenta and yellow in full make red.
  const std::vector<JSAMPLE> redInks = {255, 0, 0, 255};
  const struct {
    const char* name;
    Bytes bytes;
    unsigned width, height;
    std::vector<int> rgb;
  } cases[] = {
      {"baseline", WriteJpeg(20, 12, rose), 20, 12, {200, 40, 90}},
      {"progressive", WriteJpeg(20, 12, rose, {.progressive = true}), 20, 12, {200, 40, 90}},
      {"arithmetic", WriteJpeg(20, 12, rose, {.arithmetic = true}), 20, 12, {200, 40, 90}},
      {"grey", WriteJpeg(9, 7, grey, {.colours = JCS_GRAYSCALE}), 9, 7, {128, 128, 128}},
      {"grey progressive", WriteJpeg(9, 7, grey, {.colours = JCS_GRAYSCALE, .progressive = true}), 9, 7,
       {128, 128, 128}},
      {"cmyk", WriteJpeg(5, 3, redInks, {.colours = JCS_CMYK}), 5, 3, {255, 0, 0}},
      {"progressive cmyk", WriteJpeg(5, 3, redInks, {.colours = JCS_CMYK, .progressive = true}), 5, 3,
       {255, 0, 0}},
      {"as many scans as allowed", WriteJpeg(16, 16, grey, {.colours = JCS_GRAYSCALE, .bands = MaxJpegScans - 1}),
       16, 16, {128, 128, 128}},
      {"as wide as allowed", WriteJpeg(static_cast<int>(MaxPictureSide), 2, rose), MaxPictureSide, 2,
       {200, 40, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded got = Decode(c.bytes);
    ASSERT_TRUE(got.decoded);
    EXPECT_EQ(got.asked, 1);
    ASSERT_EQ(got.width, c.width);
    ASSERT_EQ(got.height, c.height);
    ExpectNear(got.At(0, 0), c.rgb);
    ExpectNear(got.At(c.width - 1, c.height - 1), c.rgb);
  }
}

// Each of these would take the window for a long time or take much memory: each is
// refused before a byte of pixel memory is asked for.
TEST(JpegReader, RefusesHostilePicturesBeforeTakingPixelMemory) {
  const Bytes small = WriteJpeg(64, 64, {30, 200, 60});
  const JpegForm twoLevels = {.colours = JCS_GRAYSCALE, .bands = 4, .levels = 2};
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"one scan too many", WriteJpeg(16, 16, {128}, {.colours = JCS_GRAYSCALE, .bands = MaxJpegScans})},
      {"640 scans", WriteJpeg(64, 64, {128}, {.colours = JCS_GRAYSCALE, .bands = 63, .levels = 10})},
      {"one refinement scan sent 20,000 times", RepeatLastScan(WriteJpeg(64, 64, {128}, twoLevels), 20000)},
      {"wider than allowed", WriteJpeg(static_cast<int>(MaxPictureSide) + 1, 2, {1, 2, 3})},
      {"more pixels than allowed", WithFrameSize(small, 8192, 4097)},
      {"no height", WithFrameSize(small, 64, 0)},
      {"the signature alone", {0xFF, 0xD8, 0xFF}},
      {"a PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
      {"no bytes", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded got = Decode(c.bytes);
    EXPECT_FALSE(got.decoded);
    EXPECT_EQ(got.asked, 0);
  }
}

TEST(JpegReader, APictureCutShortGivesItsUpperPartAndGreyBelow) {
  const Bytes whole = WriteJpeg(256, 256, {200, 40, 90});
  // Cut halfway through the scan's data, well after the headers.
  const auto scan = std::search(whole.begin(), whole.end(), ScanMarker.begin(), ScanMarker.end());
  ASSERT_NE(scan, whole.end());
  const Bytes cut(whole.begin(), scan + (whole.end() - scan) / 2);
  const Decoded got = Decode(cut);
  ASSERT_TRUE(got.decoded);
  ASSERT_EQ(got.width, 256u);
  ASSERT_EQ(got.height, 256u);
  ExpectNear(got.At(0, 0), {200, 40, 90});
  ExpectNear(got.At(255, 255), {128, 128, 128});
}

TEST(JpegReader, GivesUpWhenNoMemoryIsGiven) {
  const bool decoded = DecodeJpegRgba(WriteJpeg(8, 8, {1, 2, 3}), [](unsigned, unsigned) -> std::uint8_t* {
    return nullptr;
  });
  EXPECT_FALSE(decoded);
}

}  // namespace
}  // namespace signmaker::platform::jpeg
