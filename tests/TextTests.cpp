#include <gtest/gtest.h>

#include "Text.h"

namespace {

using Strings = std::vector<std::string>;

// The three trims differ only in what they count as white space; one table
// shows each rule on the same texts.
TEST(Text, TrimsTakeOnlyTheirOwnWhiteSpace) {
  struct Case {
    std::string text;
    std::string spacesAndTabs;
    std::string ascii;
    std::string unicode;
  };
  const Case cases[] = {
      {" \t a b \t ", "a b", "a b", "a b"},
      {"\n\ra\v\f", "\n\ra\v\f", "a", "a"},
      {"\xC2\xA0"
       "a"
       "\xE2\x80\xA8",
       "\xC2\xA0"
       "a"
       "\xE2\x80\xA8",
       "\xC2\xA0"
       "a"
       "\xE2\x80\xA8",
       "a"},  // U+00A0, U+2028
      {"\xC2\x85"
       "a"
       "\xE3\x80\x80",
       "\xC2\x85"
       "a"
       "\xE3\x80\x80",
       "\xC2\x85"
       "a"
       "\xE3\x80\x80",
       "a"},  // U+0085, U+3000
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},  // U+200B is no white space
      {" \t\n", "\n", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text::trimmedSpacesAndTabs(c.text), c.spacesAndTabs) << c.text;
    EXPECT_EQ(Text::trimmedASCIIWhitespace(c.text), c.ascii) << c.text;
    EXPECT_EQ(Text::trimmedWhitespaceAndNewlines(c.text), c.unicode) << c.text;
  }
}

TEST(Text, IllFormedUTF8CountsAsTextWhenTrimming) {
  // An overlong space, a lone continuation byte, a cut-off sequence.
  EXPECT_EQ(Text::trimmedWhitespaceAndNewlines(" \xC0\xA0 "), "\xC0\xA0");
  EXPECT_EQ(Text::trimmedWhitespaceAndNewlines("\n\x80"), "\x80");
  EXPECT_EQ(Text::trimmedWhitespaceAndNewlines("a \xE2\x80"), "a \xE2\x80");
}

TEST(Text, ValidUTF8IsStrict) {
  EXPECT_TRUE(Text::isValidUTF8(""));
  EXPECT_TRUE(Text::isValidUTF8("Caf\xC3\xA9 \xF0\x9F\x98\x80"));
  for (const char* bad : {"\xC0\xA0", "\xE0\x80\xA0", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x80", "\xFF"})
    EXPECT_FALSE(Text::isValidUTF8(bad)) << bad;
}

TEST(Text, LowercasedTouchesOnlyASCIILetters) {
  EXPECT_EQ(Text::lowercased("AbZ-\xC3\x84"
                             "9"),
            "abz-\xC3\x84"
            "9");  // Ä stays
}

TEST(Text, SplittingKeepsOrDropsEmptyPieces) {
  EXPECT_EQ(Text::split("a||b||", "||"), (Strings{"a", "b", ""}));
  EXPECT_EQ(Text::split("", "|"), (Strings{""}));
  EXPECT_EQ(Text::split("a|||b", "||"), (Strings{"a", "|b"}));
  EXPECT_EQ(Text::nonEmptyPieces("..1..2.", "."), (Strings{"1", "2"}));
  EXPECT_EQ(Text::nonEmptyLines("\na\r\n\n b\n"), (Strings{"a\r", " b"}));
  EXPECT_EQ(Text::joinedLines({"a", "", "b"}), "a\n\nb");
  EXPECT_EQ(Text::joinedLines({}), "");
}

TEST(Text, DecimalIntegersTakeASignAndDigitsWithinTheirType) {
  EXPECT_EQ(Text::decimalInteger<int>("42"), 42);
  EXPECT_EQ(Text::decimalInteger<int>("+42"), 42);
  EXPECT_EQ(Text::decimalInteger<int>("-007"), -7);
  EXPECT_EQ(Text::decimalInteger<std::int32_t>("-2147483648"), INT32_MIN);
  EXPECT_EQ(Text::decimalInteger<std::int32_t>("2147483648"), std::nullopt);
  EXPECT_EQ(Text::decimalInteger<std::int64_t>("2147483648"), 2147483648);
  for (const char* bad : {"", "+", "-", "+-1", "--1", " 1", "1 ", "0x1", "1e3", "1.0", "1_000"})
    EXPECT_EQ(Text::decimalInteger<std::int64_t>(bad), std::nullopt) << bad;
}

TEST(Text, FiniteNumbersArePlainDecimals) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"0.75", 0.75},
      {"+3", 3.0},
      {"-.5", -0.5},
      {"5.", 5.0},
      {"1E2", 100.0},
      {"1e-310", 1e-310},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1e400", std::nullopt},
      {"1e-400", std::nullopt},
      {"+-1", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {" 1", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Text::finiteNumber(c.text), c.value) << c.text;
}

TEST(Text, TruncatedIntegersStayBelowTwoToTheSixtyThird) {
  EXPECT_EQ(Text::truncatedInteger("-2.9"), -2);
  EXPECT_EQ(Text::truncatedInteger("1e3"), 1000);
  EXPECT_EQ(Text::truncatedInteger("9223372036854774784"), 9223372036854774784);  // the largest double below 2^63
  EXPECT_EQ(Text::truncatedInteger("9223372036854775807"), std::nullopt);         // reads as 2^63
  EXPECT_EQ(Text::truncatedInteger("-9223372036854775808"), std::nullopt);
}

}  // namespace
