#include <gtest/gtest.h>

#include "JSONNumber.h"

namespace {

TEST(JSONNumber, IntegerRule) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"12", 12},
      {"12.0", 12},
      {"12.5", 13},
      {"-0.5", -1},
      {"2.5", 3},
      {"-2.5", -3},
      {"10.7", 11},
      {"-10.4", -10},
      {"true", std::nullopt},
      {"false", std::nullopt},
      {"\"12\"", std::nullopt},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
      {"{}", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"9.3e18", std::nullopt},
      {"1e300", std::nullopt},
  };
  for (const auto& c : cases) {
    JSON value = JSON::parse(c.json);
    EXPECT_EQ(JSONNumber::int_(&value), c.expected) << c.json;
  }
  EXPECT_EQ(JSONNumber::int_(nullptr), std::nullopt);
}

TEST(JSONNumber, FramesAreReadWholeOrSkipped) {
  JSON windows = JSON::parse(R"([
    {"x": 1, "y": 2, "w": 100.4, "h": 50, "extra": "kept out"},
    {"x": 1, "y": 2, "w": 3},
    "not a frame",
    {"x": -10.7, "y": 0, "w": 1, "h": 1}
  ])");
  auto frames = JSONNumber::intDicts(&windows, JSONNumber::frameKeys());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (IntDict{{"x", 1}, {"y", 2}, {"w", 100}, {"h", 50}}));
  EXPECT_EQ(frames[1].at("x"), -11);

  JSON notArray = JSON::parse(R"({"x": 1})");
  EXPECT_TRUE(JSONNumber::intDicts(&notArray, JSONNumber::frameKeys()).empty());
  JSON anyObject = JSON::parse(R"({"a": true})");
  EXPECT_EQ(JSONNumber::intDict(&anyObject, {}), IntDict{});
  JSON array = JSON::array();
  EXPECT_EQ(JSONNumber::intDict(&array, {}), std::nullopt);
}

TEST(JSONNumber, StrictBoolean) {
  JSON t = true, one = 1, zero = 0.0, text = "true";
  EXPECT_EQ(JSONNumber::bool_(&t), true);
  EXPECT_EQ(JSONNumber::bool_(&one), std::nullopt);
  EXPECT_EQ(JSONNumber::bool_(&zero), std::nullopt);
  EXPECT_EQ(JSONNumber::bool_(&text), std::nullopt);
  EXPECT_EQ(JSONNumber::bool_(nullptr), std::nullopt);
}

}  // namespace

namespace {

std::string bracketsNestedTo(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// The depth guard reads strings as the parser does: an escaped quote ends no string, so
// brackets after it are counted, and brackets inside a string never are.
TEST(JSONNumberDepth, TheGuardFollowsStringsAndTheirEscapes) {
  const int deep = JSONNumber::maxDepth + 1, fine = JSONNumber::maxDepth - 1;
  struct Case {
    std::string text;
    bool parsed;
  };
  const Case cases[] = {
      {bracketsNestedTo(fine), true},
      {bracketsNestedTo(deep), false},
      {R"(["\"", )" + bracketsNestedTo(deep) + "]", false},    // an escaped quote before the deep part
      {R"(["a\\", )" + bracketsNestedTo(deep) + "]", false},   // an escaped backslash ends the string after all
      {R"(["\\\"", )" + bracketsNestedTo(deep) + "]", false},  // both
      {"[\"" + std::string(static_cast<std::size_t>(deep), '[') + "\"]", true},  // brackets in a string
      {R"(["\"[[[[[[", )" + bracketsNestedTo(fine - 1) + "]", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JSONNumber::parseFromOutside(c.text).has_value(), c.parsed) << c.text.substr(0, 24);
}

}  // namespace
