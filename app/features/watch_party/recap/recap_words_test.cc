// The recap's words, fitting rules, rising emojis and colours, as tables.
#include "features/watch_party/recap/recap_words.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <ctime>

namespace bl::party {
namespace {

// Ten units a character: what the rules see of a measured style.
double tens(const std::string& s) { return 10.0 * double(g_utf8_strlen(s.c_str(), -1)); }

// The name doubles as the id. Reactions come before messages here, the reverse of the field order
// below, so person("Bo", 60'000, 5, 9) has 5 reactions and 9 messages.
RecapPerson person(std::string name, std::int64_t watchMs = 0, std::int64_t reactions = 0, std::int64_t messages = 0,
                   std::int64_t talkMs = 0) {
  return {.id = name, .name = name, .color = ui::Color(0xFF123456), .watchMs = watchMs, .messages = messages,
          .reactions = reactions, .talkMs = talkMs};
}

TEST(RecapWords, TogetherCountsTheLongestWatch) {
  struct Case {
    int people;
    std::int64_t longest;
    const char* label;
    const char* value;
  };
  // The cases sit on both sides of the one-hour and ten-hour limits, and include a zero watch and
  // an empty party.
  const Case cases[] = {
      {1, 2'700'000, "MINUTES WATCHED", "45"},   {2, 3'600'000, "HOURS TOGETHER", "1.0"},
      {2, 3'599'999, "MINUTES TOGETHER", "60"},  {2, 35'999'999, "HOURS TOGETHER", "10.0"},
      {2, 36'000'000, "HOURS TOGETHER", "10"},   {2, 59'999'999, "HOURS TOGETHER", "17"},
      {2, 0, "MINUTE TOGETHER", "1"},            {0, 0, "MINUTE WATCHED", "1"},
      {2, 9'000'000, "HOURS TOGETHER", "2.5"},
  };
  for (const Case& c : cases) {
    PartyRecap r;
    // The others get 10 ms so that a sum would show: 3,599,999 plus 10 would pass the hour and
    // read "1.0" instead of "60".
    for (int i = 0; i < c.people; ++i) r.people.push_back(person("P" + std::to_string(i), i == 0 ? c.longest : 10));
    const auto [label, value] = together(r);
    EXPECT_EQ(label, c.label) << c.longest;
    EXPECT_EQ(value, c.value) << c.longest;
  }
}

TEST(RecapWords, TalliesAndStats) {
  struct Case {
    std::int64_t talkMs;
    std::vector<std::string> values;  // none when there is no mic entry
  };
  // Covers the three-second floor, the change of unit at one minute and the rounding of halves.
  const Case talk[] = {{2999, {}},          {3000, {"3 SEC"}},  {59'499, {"59 SEC"}}, {59'500, {"60 SEC"}},
                       {60'000, {"1 MIN"}}, {89'999, {"1 MIN"}}, {90'000, {"2 MIN"}}};
  for (const Case& c : talk) {
    PartyRecap r;
    r.talkMs = c.talkMs;
    std::vector<std::string> got;
    for (const StatEntry& e : tallies(r)) got.push_back(e.value);
    EXPECT_EQ(got, c.values) << c.talkMs;
  }
  PartyRecap r;
  // Ann and Bo tie on reactions, Bo leads on messages and Ann on the mic. The totals are set by
  // hand on the next line, since tallies() reads them from the recap and doesn't add up the
  // people.
  r.people = {person("Ann Lee", 600'000, 5, 2, 420'000), person("Bo", 60'000, 5, 9, 60'000)};
  r.reactions = 10, r.messages = 11, r.talkMs = 720'000;
  const std::vector<StatEntry> all = stats(r);
  // Stops the test here on a wrong size, because the checks below index into the list.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], (StatEntry{"MINUTES TOGETHER", "10", std::nullopt}));
  EXPECT_EQ(all[1], (StatEntry{"REACTIONS", "10", std::nullopt}));  // a tie has no top
  EXPECT_EQ(all[2], (StatEntry{"MESSAGES", "11", StatTop{ui::Color(0xFF123456), "Bo", "9"}}));
  EXPECT_EQ(all[3], (StatEntry{"MIN ON THE MIC", "12", StatTop{ui::Color(0xFF123456), "Ann Lee", "7"}}));
  PartyRecap alone;
  alone.people = {person("Ann", 2'700'000, 4)};
  alone.reactions = 4;
  EXPECT_FALSE(tallies(alone)[0].top);  // one person never leads
  EXPECT_EQ(nudge(alone), "Next time, bring your friends");
  EXPECT_EQ(nudge(r), "Start to finish, together");
  // With these two values the recap is expected to count as unfinished, and that outranks its two
  // people in nudge().
  r.runtimeMin = 100, r.to = 60;
  EXPECT_EQ(nudge(r), "Finish it together");
}

TEST(RecapWords, ClockSpanAndDay) {
  // Negative time clamps to zero, 59.5 carries into the minute, and 3599.4 rounds down and stays
  // below the hour.
  const std::pair<double, const char*> clocks[] = {{-3, "0:00"},      {59.5, "1:00"},      {3599.4, "59:59"},
                                                   {3600, "1:00:00"}, {3909, "1:05:09"},  {7, "0:07"}};
  for (const auto& [s, want] : clocks) EXPECT_EQ(clock(s), want) << s;
  const std::pair<std::int64_t, const char*> spans[] = {
      {0, "0 min"}, {3'540'000, "59 min"}, {3'570'000, "1 h"}, {6'120'000, "1 h 42 min"}};
  for (const auto& [ms, want] : spans) EXPECT_EQ(span(ms), want) << ms;
  // Local noon of a known day, whatever the zone.
  std::tm noon{};
  // An isdst of -1 leaves it to mktime to work out daylight time. day() converts back with the
  // same zone, so the expected text holds wherever the test runs.
  noon.tm_year = 2026 - 1900, noon.tm_mon = 11, noon.tm_mday = 18, noon.tm_hour = 12, noon.tm_isdst = -1;
  EXPECT_EQ(day(std::int64_t(std::mktime(&noon)) * 1000), "Friday, December 18");
}

TEST(RecapWords, FitWrapAndNames) {
  EXPECT_EQ(fit(tens, "short", 50), "short");
  EXPECT_EQ(fit(tens, "a longer one", 60), "a lon…");
  EXPECT_EQ(fit(tens, "ab  cd", 50), "ab…");  // white space before the cut goes
  EXPECT_EQ(fit(tens, "x", 5), "x…");
  // The measure counts code points: "😀😀…" takes 30 units and "😀…" takes 20, so one emoji is left.
  const std::string wide = fit(tens, "😀😀😀😀", 25);
  EXPECT_EQ(wide, "😀…");  // a character outside the basic plane goes whole
  EXPECT_TRUE(g_utf8_validate(wide.c_str(), -1, nullptr));

  EXPECT_EQ(wrap(tens, "one two three", 3, 80), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(wrap(tens, "a b c d e f", 2, 30), (std::vector<std::string>{"a b", "c…"}));
  EXPECT_EQ(wrap(tens, "top\n\nbottom", 3, 100), (std::vector<std::string>{"top", "bottom"}));
  EXPECT_EQ(wrap(tens, "enormous", 2, 30), (std::vector<std::string>{"en…"}));
  // "aaaaaaaaa bb" needs 120 units, so "bb cc" wraps and is dropped. The kept nine letters plus
  // the "…" fill the 100 exactly.
  const auto cut = wrap(tens, "aaaaaaaaa bb cc", 1, 100);
  EXPECT_EQ(cut, (std::vector<std::string>{"aaaaaaaaa…"}));  // the last kept line ends in "…"
  EXPECT_EQ(wrap(tens, "aaaaaaaaaaaa b", 1, 1000).size(), 1u);

  std::vector<RecapPerson> five;
  for (const char* n : {"Ann Lee", "Bo", "Cy", "Di", "Ed"}) five.push_back(person(n));
  // The full line takes exactly 200 units and "Ann, Bo & 3 more" takes 160, so 199 and 159 each
  // miss by one and force a shorter form. At 60 even the one-name form is cut.
  const std::pair<double, const char*> widths[] = {
      {1000, "Ann, Bo, Cy, Di & Ed"}, {199, "Ann, Bo & 3 more"}, {159, "Ann & 4 more"}, {60, "Ann &…"}};
  for (const auto& [w, want] : widths) EXPECT_EQ(names(tens, five, 6, w), want) << w;
  EXPECT_EQ(names(tens, five, 2, 1000), "Ann, Bo & 3 more");
  // The leading space makes the first piece empty, so the name shows as nothing.
  EXPECT_EQ(names(tens, {person(" Zed")}, 6, 100), "");
  EXPECT_EQ(names(tens, {}, 6, 100), "");
}

TEST(RecapWords, RisersShareEightEmojis) {
  using C = std::vector<EmojiCount>;
  using L = std::vector<std::string>;
  // The cases cover no reactions, fewer than eight, more than eight, kinds with a count of 0, a
  // spare place, an exact split, and ten kinds for eight places, where the last two are left out.
  const std::pair<C, L> cases[] = {
      {{}, {}},
      {{{"🔥", 0}, {"😂", 0}}, {}},
      {{{"🔥", 3}}, {"🔥", "🔥", "🔥"}},
      {{{"🔥", 100}}, L(8, "🔥")},
      {{{"😀", 0}, {"😂", 0}, {"🔥", 3}}, {"😀", "😂", "🔥"}},
      {{{"🔥", 7}, {"😂", 2}, {"😮", 1}}, {"🔥", "😂", "😮", "🔥", "😮", "🔥", "🔥", "🔥"}},
      {{{"🔥", 5}, {"😂", 3}}, {"🔥", "😂", "🔥", "😂", "🔥", "😂", "🔥", "🔥"}},
      {{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}, {"h", 1}, {"i", 1}, {"j", 1}},
       {"a", "b", "c", "d", "e", "f", "g", "h"}},
  };
  for (const auto& [counts, want] : cases) EXPECT_EQ(risers(counts), want) << counts.size();
}

TEST(RecapWords, ColoursFromHsvAndPictures) {
  EXPECT_EQ(roomOf(), ui::Color(0xFF0B1312));
  auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 48 * 27; ++i) px.insert(px.end(), {r, g, b, 255});
    return px;
  };
  // The saturation of 0.85 is capped at 0.75 and the brightness set to 0.96, so the channels come
  // out as 245, 61 and 61.
  EXPECT_EQ(lightOf(solid(200, 30, 30)), ui::Color(0xFFF53D3D));
  EXPECT_EQ(lightOf(solid(255, 255, 0)), ui::Color(0xFFF5F53D));
  // Grey, white and black weigh nothing, so there is no light colour to give.
  EXPECT_FALSE(lightOf(solid(128, 128, 128)));
  EXPECT_FALSE(lightOf(solid(255, 255, 255)));
  EXPECT_FALSE(lightOf(solid(0, 0, 0)));
  // Two bytes are less than one colour.
  EXPECT_FALSE(lightOf(std::vector<std::uint8_t>{200, 30}));
  const Hsv teal = hsv(129, 216, 208);
  EXPECT_NEAR(teal.h, 0.4847, 1e-3);
  // The colour must survive the trip through hsv() and back unchanged.
  EXPECT_EQ(fromHsv(teal.h, teal.s, teal.v), ui::Color(0xFF81D8D0));
}

}  // namespace
}  // namespace bl::party
