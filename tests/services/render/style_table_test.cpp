/*
 * Tests ParseStyleTable on tab-separated text and the built-in table held by PartKit. A valid
 * table starts with the exact header line; each row has six fields: a row number starting at 0, a
 * caption, holder parts joined by '+', a scene, a sign, and a look made of a lettering name and a
 * #RRGGBB colour. Each malformed case must give no rows and a non-empty error. The built-in table
 * must hold the catalogue's captions in order, converted from GBK, with SignStyleCount rows, no
 * repeated holder/scene/sign combination, and a row naming every embedded SVG.
 */
#include "services/render/style_table.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/code_conversion.h"
#include "resources/style_captions.h"
#include "services/render/embedded_files.h"
#include "services/render/part_kit.h"
#include "services/render/sign_render.h"

namespace signmaker::services::render {
namespace {

// The header the parser requires word for word, six tab-separated columns ending in a line break.
constexpr char Header[] = "row\tcaption\tholder\tscene\tsign\tlook\n";

TEST(StyleTableTest, ReadsRowsWithTheirPartsAndLook) {
  std::string error;
  // The error text is filled in only on failure, and is shown by the assertion below.
  const auto rows = ParseStyleTable(std::string(Header) +
                                        "0\tA\tgirl+crown\tbeach\theart\tneon #FF00a0\n"
                                        "1\tB\tcat\tsnow\tboard\tkai #000000\n",
                                    &error);
  ASSERT_TRUE(rows) << error;
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].caption, "A");
  // The holder field is split at '+' into parts, in order.
  EXPECT_EQ((*rows)[0].holder, (std::vector<std::string>{"girl", "crown"}));
  EXPECT_EQ((*rows)[0].scene, "beach");
  EXPECT_EQ((*rows)[0].sign, "heart");
  // Hex digits of either case are read: "#FF00a0" gives 0xff, 0x00, 0xa0.
  EXPECT_EQ((*rows)[0].look, (Look{Lettering::Neon, {0xff, 0x00, 0xa0}}));
  EXPECT_EQ((*rows)[1].look, (Look{Lettering::Kai, {0, 0, 0}}));
}

TEST(StyleTableTest, RefusesMalformedTables) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no header", "0\tA\tgirl\tbeach\theart\tink #000000\n"},
      {"five fields", std::string(Header) + "0\tA\tgirl\tbeach\tink #000000\n"},
      {"rows from 1", std::string(Header) + "1\tA\tgirl\tbeach\theart\tink #000000\n"},
      {"row no number", std::string(Header) + "x\tA\tgirl\tbeach\theart\tink #000000\n"},
      {"no caption", std::string(Header) + "0\t\tgirl\tbeach\theart\tink #000000\n"},
      {"empty holder part", std::string(Header) + "0\tA\tgirl++crown\tbeach\theart\tink #000000\n"},
      {"part names a path", std::string(Header) + "0\tA\tgirl\t../beach\theart\tink #000000\n"},
      {"unknown lettering", std::string(Header) + "0\tA\tgirl\tbeach\theart\tbold #000000\n"},
      {"colour not hex", std::string(Header) + "0\tA\tgirl\tbeach\theart\tink #00zz00\n"},
      {"colour too short", std::string(Header) + "0\tA\tgirl\tbeach\theart\tink #000\n"},
  };
  // Each case differs from a valid row in one respect, so each refusal is traced to that respect.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseStyleTable(c.text, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// The built-in table against the program's catalogue, whose captions are GBK.
TEST(BuiltInStyleTableTest, ListsTheCataloguesCaptionsInOrder) {
  const PartKit* kit = PartKit::BuiltIn();
  ASSERT_TRUE(kit);
  const auto captions = StyleCaptions();
  // The built-in table, the catalogue's captions and SignStyleCount must all agree on the number
  // of rows.
  ASSERT_EQ(kit->Rows().size(), captions.size());
  ASSERT_EQ(static_cast<int>(captions.size()), SignStyleCount);
  const auto& conversion = platform::CodeConversion::Default();
  for (size_t i = 0; i < captions.size(); ++i) {
    // Captions are compared by position after the catalogue's GBK bytes are converted to UTF-8, so
    // order matters as well as text.
    EXPECT_EQ(kit->Rows()[i].caption, conversion.GbkToUtf8(captions[i])) << "row " << i;
  }
}

TEST(BuiltInStyleTableTest, NoTwoRowsShareAComposition) {
  const PartKit* kit = PartKit::BuiltIn();
  ASSERT_TRUE(kit);
  // A repeat is detected by insert returning false for a holder, scene and sign combination
  // already seen.
  std::set<std::tuple<std::vector<std::string>, std::string, std::string>> seen;
  for (const StyleRow& row : kit->Rows()) {
    EXPECT_TRUE(seen.insert({row.holder, row.scene, row.sign}).second) << "row " << row.row << " repeats another";
  }
}

TEST(BuiltInStyleTableTest, EveryPartIsDrawnBySomeRow) {
  const PartKit* kit = PartKit::BuiltIn();
  ASSERT_TRUE(kit);
  std::set<std::string> named;
  for (const StyleRow& row : kit->Rows()) {
    // Builds the names in the same form as the embedded files, by folder and ".svg" suffix, so the
    // set can be matched to EmbeddedFiles directly.
    named.insert("parts/scenes/" + row.scene + ".svg");
    named.insert("parts/signs/" + row.sign + ".svg");
    for (const std::string& part : row.holder) named.insert("parts/holders/" + part + ".svg");
  }
  for (const EmbeddedFile& file : EmbeddedFiles()) {
    if (file.name.ends_with(".svg")) {
      // Any embedded SVG that no row names fails the test as unused.
      EXPECT_TRUE(named.count(std::string(file.name))) << file.name << " is unused";
    }
  }
}

}  // namespace
}  // namespace signmaker::services::render
