#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JSONNumber.h"
#include "Profiles.h"

namespace {

std::vector<std::string> keys(const JSON& object) {
  std::vector<std::string> names;
  for (const auto& [key, value] : object.items()) names.push_back(key);
  return names;
}

// Small objects scan, large ones hash: both must behave alike.
class OrderedObjectSizes : public ::testing::TestWithParam<int> {};

TEST_P(OrderedObjectSizes, KeepsWrittenOrderFindsEveryMemberAndSurvivesErasure) {
  const int size = GetParam();
  JSON object = JSON::object();
  std::vector<std::string> written;
  for (int i = size; i > 0; --i) {
    written.push_back("k" + std::to_string(i * 7 % 1000003));
    object[written.back()] = i;
  }
  EXPECT_EQ(keys(object), written);
  for (int i = 0; i < size; ++i) EXPECT_EQ(object.at(written[i]), size - i) << written[i];
  EXPECT_FALSE(object.contains("absent"));

  // Every other member goes; the rest keep their order and stay reachable.
  std::vector<std::string> kept;
  for (int i = 0; i < size; ++i) {
    if (i % 2) object.erase(written[i]);
    else kept.push_back(written[i]);
  }
  EXPECT_EQ(keys(object), kept);
  for (const auto& key : kept) EXPECT_TRUE(object.contains(key)) << key;
  EXPECT_FALSE(object.contains(written.size() > 1 ? written[1] : "absent"));

  // A copy answers on its own; clearing the original leaves it alone.
  const JSON copy = object;
  object.clear();
  EXPECT_FALSE(object.contains(kept.front()));
  object[kept.front()] = "again";
  EXPECT_EQ(keys(object), std::vector<std::string>{kept.front()});
  EXPECT_EQ(keys(copy), kept);
  for (const auto& key : kept) EXPECT_TRUE(copy.contains(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(, OrderedObjectSizes, ::testing::Values(1, 5, 15, 16, 17, 40, 1000));

TEST(OrderedObject, ADuplicateKeyKeepsItsFirstPlaceAndTakesTheLastValue) {
  std::string text = "{";
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  text += "\"k3\": \"late\", \"k39\": \"last\"}";
  for (const auto& source : {std::string(R"({"b": 1, "a": 2, "b": 3})"), text}) {
    JSON parsed = JSON::parse(source);
    JSON plain = nlohmann::json::parse(source);
    EXPECT_EQ(parsed.size(), plain.size());
    for (const auto& [key, value] : plain.items()) EXPECT_EQ(parsed.at(key).dump(), value.dump()) << key;
  }
  EXPECT_EQ(keys(JSON::parse(R"({"b": 1, "a": 2, "b": 3})")), (std::vector<std::string>{"b", "a"}));
}

TEST(OrderedObject, AProfileWithAHundredThousandIconsLoadsInOrder) {
  std::string text = R"({"profile": "Big", "positions": {)";
  for (int i = 0; i < 100000; ++i)
    text += (i ? ", " : "") + std::string("\"Item ") + std::to_string(99999 - i) + R"(.pdf": {"x": )" +
            std::to_string(i) + R"(, "y": 7})";
  text += "}}";
  auto document = Profiles::parseDocument(text);
  ASSERT_TRUE(document);
  const JSON& positions = document->at("positions");
  ASSERT_EQ(positions.size(), 100000u);
  EXPECT_EQ(positions.begin().key(), "Item 99999.pdf");
  EXPECT_EQ(positions.at("Item 0.pdf").at("x"), 99999);
  EXPECT_EQ(Profiles::parsePositions(&positions).size(), 100000u);
  // Written back member for member as it was read.
  EXPECT_EQ(JSON::parse(document->dump()), *document);
}

}  // namespace
