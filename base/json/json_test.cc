#include "base/json/json.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Json, KeepsKeyOrder) {
  Json j = parseJsonOrThrow(R"({"z":1,"a":2,"m":3})");
  EXPECT_EQ(dumpJson(j), R"({"z":1,"a":2,"m":3})");
}

TEST(Json, LenientNumbers) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> whole;
    std::optional<double> real;
  };
  const Case cases[] = {
      {"3", 3, 3.0},
      {"3.0", 3, 3.0},
      {"3.5", std::nullopt, 3.5},
      {"\"42\"", 42, 42.0},
      {"\" 7 \"", 7, 7.0},
      {"\"2.25\"", std::nullopt, 2.25},
      {"\"abc\"", std::nullopt, std::nullopt},
      {"\"\"", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"\"0x10\"", std::nullopt, std::nullopt},
      {"\"inf\"", std::nullopt, std::nullopt},
      {"-12", -12, -12.0},
  };
  for (const auto& c : cases) {
    Json v = parseJsonOrThrow(c.json);
    EXPECT_EQ(asInt(v), c.whole) << c.json;
    EXPECT_EQ(asDouble(v), c.real) << c.json;
  }
}

TEST(Json, AbsentNullAndStrict) {
  Json j = parseJsonOrThrow(R"({"a":null,"n":1,"s":"x","f":1.5,"l":["a",2,"b"]})");
  EXPECT_TRUE(isNull(j, "a"));
  EXPECT_FALSE(isAbsent(j, "a"));
  EXPECT_TRUE(isAbsent(j, "b"));
  EXPECT_FALSE(isNull(j, "b"));
  EXPECT_EQ(readStringList(j, "l"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(readString(j, "n"), std::nullopt);
  EXPECT_EQ(strictInt(j, "n"), 1);
  EXPECT_THROW(strictInt(j, "f"), JsonTypeError);
  EXPECT_THROW(strictString(j, "n"), JsonTypeError);
  EXPECT_THROW(strictInt(j, "missing"), JsonTypeError);
  EXPECT_EQ(readBool(parseJsonOrThrow(R"({"b":"true"})"), "b"), true);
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
