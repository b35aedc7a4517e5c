/*
 * Tests the sign renderer. Every style in range must render a 440 by 456 JPEG under 100 KiB, and
 * styles outside the range must give nothing. Styles are compared as coarse grey shapes so that no
 * two look alike. The words may change only the sign's writing area. The same input must give the
 * same bytes from any thread. Pictures are read back with the program's own JPEG decoder.
 */
#include "services/render/sign_render.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/jpeg/jpeg_reader.h"
#include "render_fixtures.h"
#include "services/render/sign_compose.h"

namespace signmaker::services {
namespace {

using render::Utf8;

struct Decoded {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// The picture as the program's own JPEG reader sees it; nothing when it reads none.
std::optional<Decoded> Decode(const std::string& jpeg) {
  Decoded picture;
  // The callback receives the size and returns a buffer of width × height × 4 bytes for the RGBA
  // pixels.
  const bool decoded = platform::jpeg::DecodeJpegRgba(BytesFromText(jpeg), [&](unsigned w, unsigned h) {
    picture.width = w;
    picture.height = h;
    picture.rgba.resize(static_cast<size_t>(w) * h * 4);
    return picture.rgba.data();
  });
  if (!decoded) return std::nullopt;
  return picture;
}

// The picture in grey, averaged over squares of `Cell` pixels: its shape, without the
// detail that JPEG blurs.
constexpr int Cell = 8;
std::vector<int> Shape(const Decoded& picture) {
  // 440 by 456 gives 55 by 57 cells; pixels left over past the last whole cell at the right or
  // bottom would be skipped.
  const unsigned columns = picture.width / Cell, rows = picture.height / Cell;
  std::vector<int> shape(columns * rows);
  for (unsigned y = 0; y < rows * Cell; ++y) {
    for (unsigned x = 0; x < columns * Cell; ++x) {
      const std::uint8_t* p = &picture.rgba[(y * picture.width + x) * 4];
      // Luma in thousandths with weights 299, 587 and 114, summed per cell. A pure red pixel adds
      // 299 × 255 / 1000 = 76.
      shape[(y / Cell) * columns + x / Cell] += (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
    }
  }
  // Each sum is divided by the 64 pixels of a cell, giving a mean grey from 0 to 255.
  for (int& cell : shape) cell /= Cell * Cell;
  return shape;
}

// Needs b at least as long as a; the test's shapes all come from pictures of one size.
double MeanDifference(const std::vector<int>& a, const std::vector<int>& b) {
  long total = 0;
  for (size_t i = 0; i < a.size(); ++i) total += std::abs(a[i] - b[i]);
  return static_cast<double>(total) / a.size();
}

const std::string Words = Utf8(u8"我爱你 Hello");

TEST(SignRenderTest, EveryRowRendersAPictureOfThePictureAreasSize) {
  for (int style = 0; style < SignStyleCount; ++style) {
    const std::string jpeg = RenderSignPicture(style, Words);
    const auto picture = Decode(jpeg);
    ASSERT_TRUE(picture) << "style " << style;
    EXPECT_EQ(picture->width, 440u);
    EXPECT_EQ(picture->height, 456u);
    EXPECT_LT(jpeg.size(), 100u * 1024) << "style " << style;
  }
}

TEST(SignRenderTest, StylesOutsideTheCatalogueGiveNothing) {
  // -1 and SignStyleCount are the first values past each end; the int extremes must be refused
  // too.
  for (const int style : {-1, SignStyleCount, INT_MAX, INT_MIN}) {
    EXPECT_EQ(RenderSignPicture(style, Words), "") << style;
    EXPECT_FALSE(PlaceSignWords(style, Words)) << style;
  }
}

// Pictures that differ only in a colour or a detail would show the same thing to the eye.
TEST(SignRenderTest, NoTwoRowsLookAlike) {
  std::vector<std::vector<int>> shapes;
  for (int style = 0; style < SignStyleCount; ++style) {
    const auto picture = Decode(RenderSignPicture(style, Words));
    ASSERT_TRUE(picture);
    shapes.push_back(Shape(*picture));
  }
  for (int a = 0; a < SignStyleCount; ++a) {
    for (int b = a + 1; b < SignStyleCount; ++b) {
      EXPECT_GT(MeanDifference(shapes[a], shapes[b]), 6.0) << "styles " << a << " and " << b;
    }
  }
}

// The words change the picture on the sign's writing area and nowhere else.
TEST(SignRenderTest, WordsChangeOnlyTheSignsWritingArea) {
  const std::string words = Utf8(u8"我爱你 I love you 一生一世 forever and ever");
  for (const render::StyleParts& style : render::PartKit::BuiltIn()->Styles()) {
    SCOPED_TRACE("style " + std::to_string(style.row->row));
    // Compares the uncompressed surfaces, not JPEGs, so compression blur cannot spread the words'
    // changes beyond the box.
    const render::OwnedSurface blank = render::ComposeSign(style, "");
    const render::OwnedSurface written = render::ComposeSign(style, words);
    ASSERT_TRUE(blank && written);
    const int stride = cairo_image_surface_get_stride(blank.get());
    const auto* a = cairo_image_surface_get_data(blank.get());
    const auto* b = cairo_image_surface_get_data(written.get());
    const render::Box& box = style.words;
    int changed = 0, outside = 0;
    for (int y = 0; y < SignPictureHeight; ++y) {
      for (int x = 0; x < SignPictureWidth; ++x) {
        // A pixel takes four bytes in a row of stride bytes, and only its first three bytes are
        // compared.
        const size_t at = static_cast<size_t>(y) * stride + x * 4;
        if (std::equal(a + at, a + at + 3, b + at)) continue;
        ++changed;
        // A one-pixel margin is allowed, so a change at x = box.x - 1 still counts as inside.
        if (x < box.x - 1 || x > box.x + box.width + 1 || y < box.y - 1 || y > box.y + box.height + 1) ++outside;
      }
    }
    EXPECT_GT(changed, 500);
    EXPECT_EQ(outside, 0);
  }
}

TEST(SignRenderTest, SameInputSameBytesFromAnyThread) {
  const std::vector<std::pair<int, std::string>> inputs = {
      {0, Words}, {43, Utf8(u8"好好学习")}, {70, "I miss you"}, {102, Utf8(u8"霓虹 neon")}, {152, ""}};
  std::vector<std::string> once;
  for (const auto& [style, words] : inputs) {
    once.push_back(RenderSignPicture(style, words));
    EXPECT_EQ(RenderSignPicture(style, words), once.back()) << "style " << style;
  }
  // Different words must give different bytes, so the matches above are not one fixed picture.
  EXPECT_NE(RenderSignPicture(0, "A"), RenderSignPicture(0, "B"));

  std::vector<std::vector<std::string>> seen(4);
  std::vector<std::thread> threads;
  // Four threads each render every input three times at once. Result i must equal the
  // single-thread bytes for input i % inputs.size().
  for (auto& pictures : seen) {
    threads.emplace_back([&inputs, &pictures] {
      for (int round = 0; round < 3; ++round) {
        for (const auto& [style, words] : inputs) pictures.push_back(RenderSignPicture(style, words));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& pictures : seen) {
    ASSERT_EQ(pictures.size(), 3 * inputs.size());
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i], once[i % inputs.size()]);
  }
}

}  // namespace
}  // namespace signmaker::services
