/*
 * Tests PlaceSignWords, which fits a text into the box of a sign style, across one style per sign
 * from OneStylePerSign. The checks cover: the line count stays within MaxLines, letters stay at or
 * above MinPixelSize, and the ink stays inside the box within half a pixel. They also cover:
 * overlong text is cut and ends with an ellipsis, blank text gives zero lines, controls become
 * spaces and bad bytes replacement marks, shorter text gets larger letters, and lines break around
 * Chinese punctuation and evenly. Two helpers split UTF-8 text into code points and a shown string
 * into lines, so that characters per line can be counted.
 */
#include "services/render/sign_words.h"

#include <gtest/gtest.h>

#include "render_fixtures.h"
#include "services/render/sign_render.h"

namespace signmaker::services::render {
namespace {

// Characters (code points) of a UTF-8 text.
std::vector<std::string> Characters(const std::string& text) {
  // The byte length comes from the lead byte alone: below 0x80 one byte, below 0xe0 two, below
  // 0xf0 three, otherwise four; a lead of 0xe4 gives 3. The text is taken to be valid UTF-8, since
  // continuation bytes are not checked.
  std::vector<std::string> characters;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = text[i];
    const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// Splits at each '\n' and always keeps the remainder, so "a\nb" gives {"a", "b"}, "" gives {""},
// and a trailing '\n' gives an empty last line.
std::vector<std::string> Lines(const std::string& shown) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(shown.substr(start, end - start));
  }
  lines.push_back(shown.substr(start));
  return lines;
}

class SignWordsTest : public ::testing::Test {
 protected:
  // ASSERT inside SetUp ends the test before its body when the built-in part kit cannot be had.
  void SetUp() override { ASSERT_TRUE(PartKit::BuiltIn()); }
  // Sign name to style number, one entry per sign; the tests iterate it so that every sign shape
  // is exercised.
  const std::map<std::string, int> styles_ = OneStylePerSign();
};

TEST_F(SignWordsTest, WordsOfEveryLengthStayInsideEverySign) {
  // Each case states whether the text must come back shortened; the first three must fit whole in
  // every sign.
  const struct {
    const char* what;
    std::string words;
    bool shortened;
  } cases[] = {
      {"short CJK", Utf8(u8"你好"), false},
      {"mixed Latin and CJK", Utf8(u8"我爱你 I love you 一生一世"), false},
      {"one long Latin word", std::string(20, 'W'), false},
      {"long CJK", Utf8(u8"春眠不觉晓处处闻啼鸟夜来风雨声花落知多少") + Utf8(u8"床前明月光疑是地上霜举头望明月低头思故乡") +
                       Utf8(u8"白日依山尽黄河入海流欲穷千里目更上一层楼"), true},
      {"far too long", std::string(5000, 'W'), true},
      {"mixed and far too long", [] {
         std::string words;
         for (int i = 0; i < 40; ++i) words += Utf8(u8"新年快乐 Happy New Year ");
         return words;
       }(), true},
  };
  // Every case runs against every sign, with the sign and case name in any failure message.
  for (const auto& [sign, style] : styles_) {
    for (const auto& c : cases) {
      SCOPED_TRACE(sign + ": " + c.what);
      const auto placed = PlaceSignWords(style, c.words);
      ASSERT_TRUE(placed);
      EXPECT_GE(placed->lines, 1);
      EXPECT_LE(placed->lines, MaxLines);
      EXPECT_GE(placed->pixelSize, MinPixelSize);
      // The half-pixel slack on each edge allows for fractional ink bounds.
      EXPECT_GE(placed->inkX, placed->boxX - 0.5);
      EXPECT_GE(placed->inkY, placed->boxY - 0.5);
      EXPECT_LE(placed->inkX + placed->inkWidth, placed->boxX + placed->boxWidth + 0.5);
      EXPECT_LE(placed->inkY + placed->inkHeight, placed->boxY + placed->boxHeight + 0.5);
      EXPECT_EQ(placed->shortened, c.shortened);
      // Shortening and the trailing ellipsis go together: a shortened text must end with it and an
      // unshortened one must not.
      EXPECT_EQ(placed->shown.ends_with(Utf8(u8"…")), c.shortened) << placed->shown;
    }
  }
}

TEST_F(SignWordsTest, EmptyWordsLeaveTheSignBlank) {
  // Empty text, ASCII spaces, and an ideographic space followed by ASCII whitespace all count as
  // blank and give no lines.
  for (const std::string& words : {std::string(), std::string("   "), Utf8(u8"\u3000 \t\r\n")}) {
    const auto placed = PlaceSignWords(styles_.begin()->second, words);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->lines, 0);
    EXPECT_EQ(placed->shown, "");
  }
}

TEST_F(SignWordsTest, ShowsControlsAsSpacesAndBrokenBytesAsReplacementMarks) {
  const int style = styles_.at("board");
  // The literal is read only up to its NUL, so "  a\r\nb\tc" arrives; \r, \n and \t each become
  // one space and the ends are trimmed, giving "a  b c".
  EXPECT_EQ(PlaceSignWords(style, "  a\r\nb\tc\0d  ")->shown, "a  b c");
  // Here the NUL is passed with an explicit length of 3, and it becomes a single space.
  EXPECT_EQ(PlaceSignWords(style, std::string("a\0b", 3))->shown, "a b");
  // Each of the two invalid bytes becomes its own U+FFFD.
  EXPECT_EQ(PlaceSignWords(style, "ok\xff\xfe")->shown, Utf8(u8"ok\uFFFD\uFFFD"));
  EXPECT_EQ(PlaceSignWords(style, std::string(1000, ' ') + "hi" + std::string(1000, '\n'))->shown, "hi");
}

TEST_F(SignWordsTest, FewerWordsGetLargerLetters) {
  for (const auto& [sign, style] : styles_) {
    // Two characters must get strictly larger letters than fourteen in the same sign.
    EXPECT_GT(PlaceSignWords(style, Utf8(u8"你好"))->pixelSize,
              PlaceSignWords(style, Utf8(u8"祝你生日快乐天天开心万事如意"))->pixelSize)
        << sign;
  }
}

TEST_F(SignWordsTest, LinesBreakWhereChineseAllowsAndEvenly) {
  const std::string punctuated = Utf8(u8"今天天气很好，我们一起去公园散步吧。明天见！不见不散。");
  const std::string plain = Utf8(u8"一二三四五六七八九十");
  const std::vector<std::string> no_line_starts = {Utf8(u8"，"), Utf8(u8"。"), Utf8(u8"！")};
  for (const auto& [sign, style] : styles_) {
    SCOPED_TRACE(sign);
    // No shown line may begin with a full-width comma, full stop or exclamation mark.
    for (const std::string& line : Lines(PlaceSignWords(style, punctuated)->shown)) {
      for (const std::string& mark : no_line_starts) EXPECT_FALSE(line.starts_with(mark)) << line;
    }
    const auto placed = PlaceSignWords(style, plain);
    // Evenness is checked only when the ten plain characters take exactly two lines; then the
    // lines differ by at most one character.
    if (placed->lines == 2) {
      const std::vector<std::string> lines = Lines(placed->shown);
      // Counted in code points, not bytes, since each of these characters takes three bytes.
      const int first = Characters(lines[0]).size(), second = Characters(lines[1]).size();
      EXPECT_LE(std::abs(first - second), 1) << placed->shown;
    }
  }
}

}  // namespace
}  // namespace signmaker::services::render
