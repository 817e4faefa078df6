#include "base/json/json.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Json, KeepsKeyOrder) {
  Json j = parseJsonOrThrow(R"({"z":1,"a":2,"m":3})");
  EXPECT_EQ(dumpJson(j), R"({"z":1,"a":2,"m":3})");
}

TEST(Json, LenientReadsAndParsing) {
  Json j = parseJsonOrThrow(R"({"a":null,"n":1,"s":"x","t":"true","z":0,"l":["a"]})");
  EXPECT_EQ(member(j, "b"), nullptr);
  EXPECT_EQ(member(Json::array(), "a"), nullptr);
  EXPECT_EQ(readString(j, "s"), "x");
  for (const char* key : {"n", "a", "l", "missing"}) EXPECT_EQ(readString(j, key), std::nullopt) << key;
  EXPECT_EQ(readBool(j, "t"), true);
  EXPECT_EQ(readBool(j, "z"), false);
  EXPECT_EQ(readBool(j, "s"), std::nullopt);
  EXPECT_FALSE(parseJson("{bad").has_value());
  EXPECT_THROW(parseJsonOrThrow("[1,"), JsonTypeError);
}

// n arrays inside each other around a 1, inside an object that has keys after it.
std::string nested(int n) {
  return R"({"version":"9.9.9","latest":)" + std::string(n, '[') + "1" + std::string(n, ']') + R"(,"items":[]})";
}

TEST(Json, NestingDeeperThanTheLimitIsMalformed) {
  // The object counts as one level.
  std::optional<Json> deepest = parseJson(nested(kMaxJsonDepth - 1));
  ASSERT_TRUE(deepest.has_value());
  EXPECT_TRUE(deepest->contains("items"));
  EXPECT_NO_THROW(parseJsonOrThrow(nested(kMaxJsonDepth - 1)));

  for (int n : {kMaxJsonDepth, 300'000}) {
    EXPECT_FALSE(parseJson(nested(n)).has_value()) << n;
    EXPECT_THROW(parseJsonOrThrow(nested(n)), JsonTypeError) << n;
  }
  // Unclosed, as a damaged file would be.
  EXPECT_FALSE(parseJson(R"({"a":)" + std::string(50'000, '[') + "}").has_value());
  // Brackets inside texts are not nesting.
  EXPECT_TRUE(parseJson(R"({"a":")" + std::string(10'000, '[') + R"("})").has_value());
}

}  // namespace
}  // namespace base
