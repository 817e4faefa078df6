// The after-party recap read from the service's answer by its reading rules.
#include "features/watch_party/data/party_recap.h"

#include <gtest/gtest.h>

#include <functional>

namespace bl::party {
namespace {

using base::Json;

// Malformed JSON would throw from the parser, before fromJson runs, so the failure cases below
// must be well-formed JSON with a wrong type inside.
PartyRecap read(const char* text) { return PartyRecap::fromJson(base::parseJsonOrThrow(text)); }

// Fills nearly every key with a distinct value, so that a field read from the wrong key shows up
// as a wrong number.
TEST(PartyRecap, ReadsAWholeAnswer) {
  PartyRecap r = read(R"({
    "code":"K7Q2","item":{"contentId":9,"title":"Salt","backdrop":"http://x/b.jpg","label":"S01E02"},
    "runtimeMin":100,"startedAt":1700000000000,"endedAt":1700000900000,"film":{"from":0,"to":4200},
    "people":[{"id":"u1","name":"Ana","color":"#112233","host":true,"watchMs":5000,"messages":2,"reactions":3,"talkMs":7}],
    "totals":{"watchMs":1,"reactions":4,"messages":5,"talkMs":6},
    "topEmojis":[{"emoji":"🔥","n":3}],
    "moments":[{"pos":12.5,"at":3,"reactions":2,"emojis":[{"emoji":"😂","n":2}],
                "reactors":[{"userId":"u1","name":"Ana","color":"445566","emoji":"😂","n":2},{"userId":"u2"}],
                "picture":"http://x/m.jpg","cue":"Run!","label":"S01E02",
                "chat":[{"name":"Ana","body":"hi","kind":"started","userId":"u1","at":11,
                         "reactions":[{"emoji":"👍","n":1}]}]}]})");
  EXPECT_EQ(r.code, "K7Q2");
  EXPECT_EQ(r.item.title, "Salt");
  EXPECT_EQ(r.item.backdrop, "http://x/b.jpg");
  EXPECT_EQ(r.runtimeMin, 100);
  EXPECT_EQ(r.startedAt, 1700000000000);
  EXPECT_EQ(r.to, 4200);
  ASSERT_EQ(r.people.size(), 1u);
  // Compares the whole person at once through the defaulted operator==; the "host" key in the
  // input has no field and is ignored.
  EXPECT_EQ(r.people[0], (RecapPerson{"u1", "Ana", ui::Color(0xFF112233), 5000, 2, 3, 7}));
  // These come from "totals", not from adding up the people: Ana alone has 3 reactions and 2
  // messages, the totals say 4 and 5.
  EXPECT_EQ(r.reactions, 4);
  EXPECT_EQ(r.messages, 5);
  EXPECT_EQ(r.talkMs, 6);
  EXPECT_EQ(r.topEmojis, (std::vector<EmojiCount>{{"🔥", 3}}));
  ASSERT_EQ(r.moments.size(), 1u);
  const RecapMoment& m = r.moments[0];
  EXPECT_EQ(m.pos, 12.5);
  EXPECT_EQ(m.reactors.size(), 1u);  // the one without a text emoji is skipped
  // The colour was sent without a hash, and full opacity is added in front.
  EXPECT_EQ(m.reactors[0].color, ui::Color(0xFF445566));
  EXPECT_EQ(m.cue, "Run!");
  ASSERT_EQ(m.chat.size(), 1u);
  EXPECT_TRUE(m.chat[0].started);
  EXPECT_EQ(m.chat[0].color, ui::Color(0xFF4FC3F7));  // a line's colour never falls back to its author's
  EXPECT_EQ(m.chat[0].at, 11);
  EXPECT_EQ(m.chat[0].reactions, (std::vector<EmojiCount>{{"👍", 1}}));
  // 4200 seconds of 100 minutes is 4200 / 6000 = 0.7, which is below 0.9 and so unfinished.
  EXPECT_NEAR(*r.share(), 0.7, 1e-9);
  EXPECT_TRUE(r.unfinished());
}

// One table row for each rule, run by the loop at the end. A row with a check must read; a row
// with nullptr must throw base::JsonTypeError.
TEST(PartyRecap, ReadingRules) {
  struct Case {
    const char* what;
    const char* json;
    std::function<void(const PartyRecap&)> check;  // none: the reading fails
  };
  const Case cases[] = {
      {"only a code", R"({"code":"A"})",
       [](const PartyRecap& r) {
         // An absent item is read from an empty map, and this pins that the result equals a
         // default PartyItem.
         EXPECT_EQ(r.item, PartyItem{});
         EXPECT_TRUE(r.people.empty());
         // One sum covers four fields, as all of them default to 0.
         EXPECT_EQ(r.reactions + r.messages + r.talkMs + r.startedAt, 0);
         EXPECT_TRUE(r.topEmojis.empty());
         EXPECT_TRUE(r.moments.empty());
         EXPECT_EQ(r.to, 0);
         // Without a running time there is nothing to divide by, so the share is absent rather
         // than 0.
         EXPECT_FALSE(r.share());
         EXPECT_FALSE(r.unfinished());
       }},
      {"nulls are defaults", R"({"code":null,"item":null,"people":null,"startedAt":null,"film":null,"totals":7})",
       [](const PartyRecap& r) { EXPECT_EQ(r.code, ""); }},
      {"an empty moments list takes the one moment", R"({"moments":[],"moment":{"pos":5}})",
       [](const PartyRecap& r) {
         // The size is asserted before the element is used, since indexing an empty vector is
         // undefined.
         ASSERT_EQ(r.moments.size(), 1u);
         EXPECT_EQ(r.moments[0].pos, 5);
       }},
      {"a moment of the list leaves the one aside", R"({"moments":[{"pos":1}],"moment":{"pos":5}})",
       [](const PartyRecap& r) {
         // The two sources are not merged: one usable entry in the list is enough to ignore
         // "moment".
         ASSERT_EQ(r.moments.size(), 1u);
         EXPECT_EQ(r.moments[0].pos, 1);
       }},
      {"moments of numbers and texts give none", R"({"moments":[1,"x"]})",
       [](const PartyRecap& r) { EXPECT_TRUE(r.moments.empty()); }},
      {"a running time of 0 has no share", R"({"runtimeMin":0,"film":{"to":50}})",
       [](const PartyRecap& r) {
         // Zero is handled like an unknown running time, which also keeps the division from
         // running with a zero divisor.
         EXPECT_FALSE(r.share());
         EXPECT_FALSE(r.unfinished());
       }},
      {"90 % is finished", R"({"runtimeMin":100,"film":{"to":5400}})",
       [](const PartyRecap& r) {
         // 5400 / 6000 sits exactly on the bound, and the comparison is strict. The next row, one
         // second less, falls on the other side.
         EXPECT_DOUBLE_EQ(*r.share(), 0.9);
         EXPECT_FALSE(r.unfinished());
       }},
      {"just short of 90 % is unfinished", R"({"runtimeMin":100,"film":{"to":5399}})",
       [](const PartyRecap& r) { EXPECT_TRUE(r.unfinished()); }},
      {"the share is clamped", R"({"runtimeMin":100,"film":{"to":9000}})",
       [](const PartyRecap& r) { EXPECT_EQ(*r.share(), 1); }},
      {"fractions are cut toward zero", R"({"totals":{"talkMs":12345.9,"reactions":-0.5}})",
       [](const PartyRecap& r) {
         // Truncation, not rounding: 12345.9 would round to 12346, and -0.5 gives 0 rather than
         // -1.
         EXPECT_EQ(r.talkMs, 12345);
         EXPECT_EQ(r.reactions, 0);
       }},
      {"a number as a text fails", R"({"startedAt":"1700"})", nullptr},
      {"an item of another type fails", R"({"item":[1]})", nullptr},
      {"people of another type fail", R"({"people":{"id":"a"}})", nullptr},
      {"a read-only key of the wrong type still fails", R"({"endedAt":"x"})", nullptr},
      {"inside a film map too", R"({"film":{"from":"0"}})", nullptr},
      {"a moment's picture of another type fails", R"({"moments":[{"picture":3}]})", nullptr},
      {"colours with and without a hash, and fallbacks",
       R"({"people":[{"id":"a","color":"#0A0B0C"},{"id":"a","color":"0A0B0C"},{"id":"a","color":"0A0B0"},
                     {"id":"a","color":123},{"id":"a"},{"id":"b"}]})",
       [](const PartyRecap& r) {
         // Both spellings give the same opaque colour.
         EXPECT_EQ(r.people[0].color, ui::Color(0xFF0A0B0C));
         EXPECT_EQ(r.people[1].color, ui::Color(0xFF0A0B0C));
         // Five digits are not a colour. The bad value is replaced instead of failing the reading,
         // unlike most wrong types.
         EXPECT_EQ(r.people[2].color, fallbackColor("a"));
         EXPECT_EQ(r.people[3].color, fallbackColor("a"));
         EXPECT_EQ(r.people[4].color, fallbackColor("a"));
         // The fallback follows the person's own id, so this one is compared with the colour for
         // "b".
         EXPECT_EQ(r.people[5].color, fallbackColor("b"));
       }},
      {"emoji counts keep only objects with a text emoji",
       R"({"topEmojis":[{"emoji":"🔥","n":3},{"emoji":4,"n":1},"😀",{"emoji":"😂"}]})",
       [](const PartyRecap& r) { EXPECT_EQ(r.topEmojis, (std::vector<EmojiCount>{{"🔥", 3}, {"😂", 0}})); }},
      {"a line's name in text form, and kinds in another case",
       R"({"moments":[{"chat":[{"name":7,"kind":"Started","color":"#010203"},{"body":null}]}]})",
       [](const PartyRecap& r) {
         const auto& chat = r.moments[0].chat;
         // The number is dumped to text, where a person's name of the same type would fail.
         EXPECT_EQ(chat[0].name, "7");
         EXPECT_FALSE(chat[0].started);
         EXPECT_EQ(chat[0].color, ui::Color(0xFF010203));
         // Null reads like an absent key, not as the text "null".
         EXPECT_EQ(chat[1].body, "");
       }},
      {"a reactor without a colour takes its id's", R"({"moments":[{"reactors":[{"userId":5,"emoji":"😮","n":2.7}]}]})",
       [](const PartyRecap& r) {
         const auto& x = r.moments[0].reactors[0];
         // The id arrives as the number 5 and is kept as text; the colour below is derived from
         // that text.
         EXPECT_EQ(x.userId, "5");
         EXPECT_EQ(x.color, fallbackColor("5"));
         // Counts inside nested objects are cut too: 2.7 becomes 2.
         EXPECT_EQ(x.n, 2);
       }},
  };
  for (const Case& c : cases) {
    // Names the row in any failure message, as all rows share the same lines below.
    SCOPED_TRACE(c.what);
    // An empty std::function tests false, which marks the rows that must fail.
    if (!c.check) {
      // The exact type matters: another exception, such as one from the JSON library, would fail
      // the row.
      EXPECT_THROW(read(c.json), base::JsonTypeError);
      continue;
    }
    c.check(read(c.json));
  }
}

}  // namespace
}  // namespace bl::party
