// The picture area: which bytes it shows, how it fits them, and that hostile bytes
// neither crash it nor change what it holds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/jpeg/jpeg_reader.h"
#include "platform/qt/picture_box.h"
#include "platform/window_toolkit.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_writer.h"

namespace signmaker::platform::qt {
namespace {

using jpeg::MaxJpegScans;
using signmaker::testing::JpegForm;
using signmaker::testing::RepeatLastScan;
using signmaker::testing::WithFrameSize;
using signmaker::testing::WriteJpeg;
using signmaker::testing::WritePng;

// Before each test, WindowToolkit::Default() is reached, so the toolkit instance exists before any
// PictureBox is built, decoded into or grabbed.
class PictureBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { WindowToolkit::Default(); }
};

// The image is saved into an in-memory buffer, and those bytes are returned; a quality of -1
// leaves the choice to Qt. If the save fails, the array stays empty, and the test gets empty
// Bytes.
Bytes Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return Bytes(data.begin(), data.end());
}

// Format_RGB32 has no alpha channel, so every pixel comes out as the opaque colour given.
QImage Filled(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A 1x1 GIF whose one pixel is red (Qt reads GIF but cannot write it).
const Bytes RedDotGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                         0xFF, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                         2, 2, 0x44, 1, 0, 0x3B};

// Each format must decode at its own size, with a top-left pixel close to pure red. The 240 and 15
// bounds leave room for JPEG rounding, even at quality 100.
TEST_F(PictureBoxTest, ShowsEveryKnownFormatAtItsSize) {
  const QImage red = Filled(6, 4, Qt::red);
  struct Case {
    const char* name;
    Bytes bytes;
    QSize size;
  };
  const std::vector<Case> cases = {
      {"png", Encode(red, "PNG"), {6, 4}},
      {"jpeg", Encode(red, "JPEG", 100), {6, 4}},
      {"bmp", Encode(red, "BMP"), {6, 4}},
      {"gif", RedDotGif, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = DecodePicture(c.bytes);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), c.size);
    const QColor pixel = image.pixelColor(0, 0);
    EXPECT_GT(pixel.red(), 240);
    EXPECT_LT(pixel.green(), 15);
    EXPECT_LT(pixel.blue(), 15);
  }
}

// The grey pixel at (2, 1) must read back as exactly 128 in each channel. The transparent picture
// must keep alpha 0, so transparency is not flattened onto a background.
TEST_F(PictureBoxTest, PngTransparencyAndGreyAreExpandedToRgba) {
  QImage grey(3, 2, QImage::Format_Grayscale8);
  grey.fill(128);
  QImage clear(3, 2, QImage::Format_ARGB32);
  clear.fill(Qt::transparent);
  const QImage fromGrey = DecodePicture(Encode(grey, "PNG"));
  ASSERT_FALSE(fromGrey.isNull());
  EXPECT_EQ(fromGrey.pixelColor(2, 1), QColor(128, 128, 128));
  const QImage fromClear = DecodePicture(Encode(clear, "PNG"));
  ASSERT_FALSE(fromClear.isNull());
  EXPECT_EQ(fromClear.pixelColor(0, 0).alpha(), 0);
}

// For every hostile input, the box keeps the exact bytes it was given. Its image stays null,
// except in the cases marked mayShowPart.
TEST_F(PictureBoxTest, HostileBytesShowNothingAndAreKept) {
  Bytes png = Encode(Filled(40, 30, Qt::blue), "PNG");
  Bytes damagedPng = png;
  damagedPng[damagedPng.size() / 2] ^= 0xFF;  // inside the pixel data: its checksum fails
  Bytes truncatedPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() - 20));
  const Bytes jpeg = Encode(Filled(64, 64, Qt::green), "JPEG");
  // A third of a baseline JPEG ends inside its scan data, so the decoder may still give the rows
  // it read (mayShowPart).
  const Bytes truncatedJpeg(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() / 3));
  const Bytes progressive = WriteJpeg(64, 64, {30, 200, 60}, {.progressive = true});
  const Bytes truncatedProgressive(progressive.begin(),
                                   progressive.begin() + static_cast<std::ptrdiff_t>(progressive.size() / 2));
  // bands = MaxJpegScans gives one scan more than the reader allows; the other two forms yield
  // many small refinement scans.
  const JpegForm greyScans = {.colours = JCS_GRAYSCALE, .bands = MaxJpegScans};
  const JpegForm greyRefinements = {.colours = JCS_GRAYSCALE, .bands = 63, .levels = 10};
  const JpegForm twoLevels = {.colours = JCS_GRAYSCALE, .bands = 4, .levels = 2};
  // Seeding mt19937 with 7 makes the noise the same on every run. The BMP and GIF copies carry a
  // real signature at their start, so decoding gets past format detection into the noise.
  Bytes noise(4096);
  std::mt19937 random(7);
  for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
  Bytes bmpNoise = noise;
  bmpNoise[0] = 'B';
  bmpNoise[1] = 'M';
  Bytes gifNoise = noise;
  std::copy(RedDotGif.begin(), RedDotGif.begin() + 6, gifNoise.begin());

  struct Case {
    const char* name;
    Bytes bytes;
    bool mayShowPart;  // a cut-off JPEG may show its upper part
  };
  const std::vector<Case> cases = {
      {"damaged png", damagedPng, false},
      {"truncated png", truncatedPng, false},
      {"png without its pixels", WritePng(16, 16, {}), false},
      {"png wider than any screen", WritePng(1000000, 1, {}), false},
      {"png of too many pixels", WritePng(10000, 10000, {}), false},
      {"png of zero width", WritePng(0, 10, {}), false},
      {"truncated jpeg", truncatedJpeg, true},
      {"truncated progressive jpeg", truncatedProgressive, true},
      {"jpeg of one scan too many", WriteJpeg(16, 16, {128}, greyScans), false},
      {"jpeg of 640 scans", WriteJpeg(64, 64, {128}, greyRefinements), false},
      {"jpeg of one refinement scan sent 2000 times", RepeatLastScan(WriteJpeg(64, 64, {128}, twoLevels), 2000),
       false},
      {"jpeg wider than allowed", WriteJpeg(static_cast<int>(MaxPictureSide) + 1, 2, {1, 2, 3}), false},
      {"jpeg of too many pixels", WithFrameSize(jpeg, 8192, 4097), false},
      {"jpeg of zero height", WithFrameSize(jpeg, 64, 0), false},
      {"jpeg signature only", {0xFF, 0xD8, 0xFF}, false},
      {"random bytes", noise, false},
      {"bmp signature then noise", bmpNoise, false},
      {"gif signature then noise", gifNoise, true},
      {"text", BytesFromText("<html>not found</html>"), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh box with no parent, at the 440 x 456 size used for the fitting cases
    // below, so no image is left over from an earlier case.
    PictureBox box(nullptr);
    box.resize(440, 456);
    box.SetBytes(c.bytes);
    EXPECT_EQ(box.bytes(), c.bytes);
    if (!c.mayShowPart) {
      EXPECT_TRUE(box.image().isNull());
    }
    // grab() renders the widget into a pixmap, which runs the paint code on whatever state
    // SetBytes left.
    box.grab();  // painting must cope as well
  }
}

// Traced through the cases: 880 x 228 scales by min(440/880, 456/228) = 0.5 to 440 x 114, with a
// top of (456 - 114) / 2 = 171. 100 x 912 also scales by 0.5, to 50 x 456, with a left of (440 -
// 50) / 2 = 195. 200 x 100 keeps a scale of 1 and lands at ((440 - 200) / 2, (456 - 100) / 2) =
// (120, 178).
TEST_F(PictureBoxTest, FitsLargePicturesAndCentresSmallOnes) {
  const QRect area(0, 0, 440, 456);
  struct Case {
    QSize picture;
    QRect expected;
  };
  const std::vector<Case> cases = {
      {{880, 228}, QRect(0, 171, 440, 114)},   // too wide: halved, centred vertically
      {{100, 912}, QRect(195, 0, 50, 456)},    // too tall: halved, centred horizontally
      {{200, 100}, QRect(120, 178, 200, 100)}, // smaller: never enlarged
      {{440, 456}, QRect(0, 0, 440, 456)},
  };
  for (const Case& c : cases) {
    // The widths differ from case to case, so the width alone names the failing case.
    SCOPED_TRACE(c.picture.width());
    EXPECT_EQ(FitPicture(c.picture, area), c.expected);
  }
}

// 880 x 200 halves to 440 x 100, centred at rows 178 to 277. That puts (220, 228) and (5, 180)
// inside the picture and row 20 above it.
TEST_F(PictureBoxTest, PaintsThePictureScaledIntoTheMiddle) {
  PictureBox box(nullptr);
  box.resize(440, 456);
  box.SetBytes(Encode(Filled(880, 200, Qt::red), "PNG"));
  const QImage shown = box.grab().toImage();
  EXPECT_EQ(shown.pixelColor(220, 228), QColor(Qt::red));  // the middle
  EXPECT_EQ(shown.pixelColor(5, 180), QColor(Qt::red));    // the picture's left edge, 100 rows high
  EXPECT_NE(shown.pixelColor(220, 20), QColor(Qt::red));   // above it: blank
}

}  // namespace
}  // namespace signmaker::platform::qt
