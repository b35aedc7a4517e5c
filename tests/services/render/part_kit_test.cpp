/*
 * Tests PartKit::Load, which builds drawing styles from embedded files. These are a tab-separated
 * style table whose rows name a scene, a holder and a sign, and SVG parts under parts/scenes,
 * parts/holders and parts/signs that are found by those names. A complete kit yields one style
 * whose writing area is the sign's rect with id "words". Kits it cannot draw are refused with an
 * error.
 */
#include "services/render/part_kit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace signmaker::services::render {
namespace {

// The opening tag shared by the test SVGs: 440 by 456.
constexpr char Open[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="440" height="456" viewBox="0 0 440 456">)";

std::string Svg(const std::string& body) { return Open + body + "</svg>"; }

const std::string Scene = Svg(R"(<rect width="440" height="456" fill="#abc"/>)");
// The hand circles span x 59–93 and 347–381 (centre ±17), just clear of Sign's words box at x
// 96–344. The refused case that widens the box to x 70–370 covers both hands.
const std::string Holder = Svg(R"(<g id="back"><circle cx="220" cy="110" r="50"/></g>)"
                               R"(<g id="front"><circle id="left-hand" cx="76" cy="300" r="17"/>)"
                               R"(<circle id="right-hand" cx="364" cy="300" r="17"/></g>)");
const std::string Sign = Svg(R"(<rect x="70" y="214" width="300" height="200" fill="#fff"/>)"
                             R"(<rect id="words" x="96" y="234" width="248" height="160" fill="none"/>)");
// A header row, then row 0 naming holder person, scene place and sign board, which resolve to the
// paths that Complete adds.
const std::string Table = "row\tcaption\tholder\tscene\tsign\tlook\n0\tA\tperson\tplace\tboard\tink #000000\n";

// Files named as the kit expects them, kept alive for the spans that point at them.
class Files {
 public:
  Files& Add(std::string name, std::string bytes) {
    names_.push_back(std::move(name));
    contents_.push_back(std::move(bytes));
    return *this;
  }
  // Each span points into contents_, so the list must be used while this Files lives and before
  // any further Add moves the strings.
  std::vector<EmbeddedFile> List() const {
    std::vector<EmbeddedFile> files;
    for (size_t i = 0; i < names_.size(); ++i) {
      files.push_back({names_[i], {reinterpret_cast<const std::uint8_t*>(contents_[i].data()), contents_[i].size()}});
    }
    return files;
  }

 private:
  std::vector<std::string> names_, contents_;
};

Files Complete() {
  Files files;
  files.Add("style_table.tsv", Table)
      .Add("parts/scenes/place.svg", Scene)
      .Add("parts/holders/person.svg", Holder)
      .Add("parts/signs/board.svg", Sign);
  return files;
}

TEST(PartKitTest, FindsEachRowsPartsAndTheSignsWritingArea) {
  std::string error;
  const auto files = Complete();
  const auto kit = PartKit::Load(files.List(), &error);
  ASSERT_TRUE(kit) << error;
  ASSERT_EQ(kit->Styles().size(), 1u);
  // The writing area is board.svg's "words" rect: x 96, y 234, 248 by 160.
  const StyleParts& style = kit->Styles()[0];
  EXPECT_TRUE(style.scene && style.sign);
  EXPECT_EQ(style.holder.size(), 1u);
  EXPECT_DOUBLE_EQ(style.words.x, 96);
  EXPECT_DOUBLE_EQ(style.words.y, 234);
  EXPECT_DOUBLE_EQ(style.words.width, 248);
  EXPECT_DOUBLE_EQ(style.words.height, 160);
}

TEST(PartKitTest, RefusesKitsItCannotDraw) {
  // Each case drops or changes one file of the complete kit, except the broken SVG, which no row
  // names. That case expects Load to refuse even an unparseable part that no style uses.
  const struct {
    const char* what;
    Files files;
  } cases[] = {
      {"no table", Files()
                       .Add("parts/scenes/place.svg", Scene)
                       .Add("parts/holders/person.svg", Holder)
                       .Add("parts/signs/board.svg", Sign)},
      {"a part named but missing", Files()
                                       .Add("style_table.tsv", Table)
                                       .Add("parts/scenes/place.svg", Scene)
                                       .Add("parts/signs/board.svg", Sign)},
      {"a part that is no SVG", Complete().Add("parts/scenes/broken.svg", "<svg><rect")},
      {"a holder with nothing to draw", Files()
                                            .Add("style_table.tsv", Table)
                                            .Add("parts/scenes/place.svg", Scene)
                                            .Add("parts/holders/person.svg", Svg(R"(<circle r="5"/>)"))
                                            .Add("parts/signs/board.svg", Sign)},
      {"a sign without a writing area", Files()
                                            .Add("style_table.tsv", Table)
                                            .Add("parts/scenes/place.svg", Scene)
                                            .Add("parts/holders/person.svg", Holder)
                                            .Add("parts/signs/board.svg", Svg(R"(<rect width="9" height="9"/>)"))},
      {"hands over the words", Files()
                                   .Add("style_table.tsv", Table)
                                   .Add("parts/scenes/place.svg", Scene)
                                   .Add("parts/holders/person.svg", Holder)
                                   .Add("parts/signs/board.svg",
                                        Svg(R"(<rect id="words" x="70" y="234" width="300" height="160"/>)"))},
  };
  // A refusal without an error text fails the case too.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(PartKit::Load(c.files.List(), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
}  // namespace signmaker::services::render
