/*
 * Pins down the behaviour the name parsers lean on, first for Pattern and then for the free text
 * helpers. Patterns are compiled from literals and run on short subjects, with tables where many
 * inputs share one check. The cases favour edges: text end, malformed bytes, empty matches,
 * overflow and signed zero.
 */
#include "core/utils/pattern.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bl {
namespace {

TEST(Pattern, Matching) {
  struct Case {
    const char* expression;
    std::uint32_t flags;
    std::string_view subject;
    bool matches;
  };
  // The bad-byte literals are split after \xFF because a hex escape runs on through further hex
  // digits and would swallow the "b".
  const Case cases[] = {
      {R"(^S(\d+)E(\d+)$)", Pattern::kNone, "S01E05", true},
      // "$" is the very end: a final newline is not skipped over.
      {R"(^S(\d+)E(\d+)$)", Pattern::kNone, "S01E05\n", false},
      {R"(\.mkv$)", Pattern::kCaseless, "show.MKV\n", false},
      {R"(\.mkv$)", Pattern::kCaseless, "show.MKV", true},
      {R"(^\p{L}+$)", Pattern::kNone, "ሰላም", true},
      {R"(^é$)", Pattern::kCaseless, "É", true},
      {R"(\d)", Pattern::kNone, "٣", false},  // \d stays ASCII
      {R"(b)", Pattern::kNone,
       std::string_view("a\xFF"
                        "b",
                        3),
       true},
      {R"(^a.b$)", Pattern::kNone,
       std::string_view("a\xFF"
                        "b",
                        3),
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Pattern(c.expression, c.flags).test(c.subject), c.matches) << c.expression << " on " << c.subject;
  }
  // A malformed expression is reported by the constructor, so a Pattern that exists has compiled.
  EXPECT_THROW(Pattern("(unclosed"), std::logic_error);
}

TEST(Pattern, GroupsFindAllAndReplace) {
  auto m = Pattern(R"((\d+)(x)?)").find("ab 12 cd");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start, 3u);
  EXPECT_EQ(m->group(1), "12");
  EXPECT_EQ(m->group(2), std::nullopt);
  EXPECT_EQ(m->group(9), std::nullopt);

  // The subject is three bytes long and matches empty at offsets 0, 1 and 3; a byte-wise step
  // would add a fourth at 2, inside the "é".
  EXPECT_EQ(Pattern("x*").findAll("aé").size(), 3u);  // empty matches step one character, not one byte
  EXPECT_EQ(Pattern(R"(\s+)").replaceAll(" a  b ", "_"), "_a_b_");
  EXPECT_EQ(Pattern(R"(\d)").replaceFirst("a1b2", "$0"), "a$0b2");  // replacements are literal
  // A start beyond the end of the subject is an ordinary miss, not an error.
  EXPECT_FALSE(Pattern("a").find("a", 2));
}

TEST(TextHelpers, Reads) {
  const std::pair<std::string_view, std::optional<std::int64_t>> ints[] = {
      {"42", 42},
      {"-7", -7},
      {"+3", 3},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.0", std::nullopt},
      {" 1", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& [text, want] : ints) EXPECT_EQ(parseIntText(text), want) << text;

  EXPECT_EQ(parseDoubleText("2.5e1"), 25.0);
  EXPECT_EQ(parseDoubleText("-Infinity"), -INFINITY);
  // NaN is unequal to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(*parseDoubleText("NaN")));
  EXPECT_EQ(parseDoubleText("1.5x"), std::nullopt);
  EXPECT_EQ(parseDoubleText("0x10"), std::nullopt);
}

TEST(TextHelpers, Shapes) {
  // The trimmed ends include a no-break space and a byte order mark, which an ASCII-only trim
  // would leave.
  EXPECT_EQ(trimText("\xC2\xA0 a b\t\xEF\xBB\xBF\n"), "a b");
  EXPECT_EQ(lowerText("ÉCOLE"), "école");
  EXPECT_EQ(upperText("abc"), "ABC");
  EXPECT_EQ(splitText("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(joinText({"a", "b"}, ", "), "a, b");
  EXPECT_EQ(replaceAllText("aaa", "a", "bb"), "bbbbbb");
  EXPECT_EQ(replaceAllText("abc", "", "x"), "abc");
  EXPECT_EQ(fixedText(2.345, 2), "2.35");
  // Rounding to zero must also drop the sign; printf alone would give "-0.0".
  EXPECT_EQ(fixedText(-0.001, 1), "0.0");
}

}  // namespace
}  // namespace bl
