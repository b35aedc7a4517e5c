/*
 * Checks the form-reading helpers: percent-decoding of single values, and splitting a query into
 * decoded name and value pairs.
 */
#include "services/url_form.h"

#include <gtest/gtest.h>

namespace signmaker::services {
namespace {

TEST(UrlFormTest, PercentDecodesBytesAndRefusesBrokenEscapes) {
  // Each case decodes one level only ("%2523" gives "%23") and turns "+" into a space; a truncated
  // or non-hex escape yields nullopt.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"AB-9.", "AB-9."},
      {"%E4%B8%AD", "\xE4\xB8\xAD"},
      {"%e4%b8%ad", "\xE4\xB8\xAD"},
      {"%0D%0A", "\r\n"},
      {"a+b%20c", "a b c"},
      {"%2523", "%23"},
      {"", ""},
      {"%", std::nullopt},
      {"%4", std::nullopt},
      {"abc%4", std::nullopt},
      {"%zz", std::nullopt},
      {"%G0", std::nullopt},
  };
  for (const auto& [encoded, decoded] : cases) {
    SCOPED_TRACE(encoded);
    EXPECT_EQ(PercentDecoded(encoded), decoded);
  }
}

TEST(UrlFormTest, SplitsFieldsInOrderKeepingEmptyValues) {
  // "flag" has no "=", yet it comes back as a field with an empty value.
  const auto fields = FormFields("id=%41B&id2=&id4=%23FF0000&flag");
  ASSERT_TRUE(fields);
  const std::vector<FormField> expected = {
      {"id", "AB"}, {"id2", ""}, {"id4", "#FF0000"}, {"flag", ""}};
  EXPECT_EQ(*fields, expected);
  EXPECT_EQ(FormFields("")->size(), 0u);
  // One broken escape in any value refuses the whole query.
  EXPECT_FALSE(FormFields("id=1&id2=%Z1"));
}

}  // namespace
}  // namespace signmaker::services
