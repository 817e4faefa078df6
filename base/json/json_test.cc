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

}  // namespace
}  // namespace base
