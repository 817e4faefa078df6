// The recap cards' drawing: the seeded placement, the moment's floats and the party card's
// pixels, the same for the same party.
#include "features/watch_party/recap/recap_cards.h"

#include <gtest/gtest.h>

#include "features/watch_party/recap/moment_card.h"
#include "ui/image/paint_to_image.h"
#include "ui/text.h"

namespace bl::party {
namespace {

using base::Json;

std::shared_ptr<const PartyRecap> recapOf(const char* json) {
  return std::make_shared<const PartyRecap>(PartyRecap::fromJson(base::parseJsonOrThrow(json)));
}

// The code "K7Q2" stands in this text once; the pixel test below swaps it for another of the same
// length and leaves the rest of the party unchanged.
const char* kParty = R"({"code":"K7Q2","item":{"title":"The Matrix"},"runtimeMin":136,"startedAt":1766000000000,
  "film":{"to":3000},"people":[{"id":"a","name":"Ann","watchMs":3600000},{"id":"b","name":"Bo","watchMs":100}],
  "totals":{"reactions":9},"topEmojis":[{"emoji":"🔥","n":5},{"emoji":"😂","n":3}]})";

// Paints the whole card at half size: 1080 × 1620 units times 0.5 fill the 540 × 810 pixels
// exactly. Picture and glow are null, so what is compared comes from the recap and the light
// colour alone.
ui::ImageRef paintCard(std::shared_ptr<const PartyRecap> recap) {
  ui::ensureFonts();
  return ui::paintToImage(540, 810, [&](ui::Canvas& c) {
    PartyPainter(recap, nullptr, nullptr, recap_colors::kTeal).paint(c, PartyPainter::kSize);
  }, 0.5);
}

TEST(RecapCards, SeededIsTheSameForTheSameText) {
  // Each call to seeded makes a generator with its own state, so a and b advance separately and
  // must still agree at every step.
  auto a = seeded("K7Q2:rise"), b = seeded("K7Q2:rise"), other = seeded("K7Q3:rise"), empty = seeded("");
  bool differs = false;
  for (int i = 0; i < 20; ++i) {
    const double x = a();
    EXPECT_EQ(x, b());
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1);
    // Once differs is true the || skips other(), which then stops advancing. That is enough, since
    // one unequal pair proves the point.
    differs = differs || x != other();
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(empty(), seeded("")());
}

TEST(RecapCards, TheSamePartyPaintsTheSamePixelsAndAnotherCodeMovesTheEmojis) {
  const auto once = paintCard(recapOf(kParty))->toRgba();
  EXPECT_EQ(paintCard(recapOf(kParty))->toRgba(), once);
  std::string other = kParty;
  // The code must be present in kParty: if find came back with npos, replace would throw
  // std::out_of_range.
  other.replace(other.find("K7Q2"), 4, "ZZ99");
  EXPECT_NE(paintCard(recapOf(other.c_str()))->toRgba(), once);
}

TEST(RecapCards, TheRepaintTestWatchesItsInputs) {
  auto recap = recapOf(kParty);
  PartyPainter a(recap, nullptr, nullptr, recap_colors::kTeal);
  EXPECT_FALSE(PartyPainter(recap, nullptr, nullptr, recap_colors::kTeal).shouldRepaint(a));
  // A second recap parsed from the same text still asks for a repaint: what counts is that it is
  // another object, not that its contents differ.
  EXPECT_TRUE(PartyPainter(recapOf(kParty), nullptr, nullptr, recap_colors::kTeal).shouldRepaint(a));
  EXPECT_TRUE(PartyPainter(recap, nullptr, nullptr, recap_colors::kGold).shouldRepaint(a));
}

TEST(RecapCards, MomentFloats) {
  const auto recap = recapOf(R"({"code":"K7Q2","moments":[
    {"pos":125,"reactors":[{"userId":"a","name":"Ann","emoji":"😂","n":5},{"userId":"b","name":"Bo","emoji":"🔥","n":1},
                           {"userId":"a","name":"Ann","emoji":"😮","n":1}]},
    {"pos":125.5,"emojis":[{"emoji":"👏","n":2},{"emoji":"😱","n":20}]}]})");
  // The viewer's own floats say "You" instead of the name. The 5 laughs of user a become three
  // floats, not five, with Bo's float in between.
  const auto withReactors = rising(recap->moments[0], std::string("a"));
  std::vector<std::string> got;
  for (const auto& f : withReactors) got.push_back(f.emoji + f.name);
  EXPECT_EQ(got, (std::vector<std::string>{"😂You", "🔥Bo", "😂You", "😂You", "😮You"}));
  // This moment has emoji counts but no reactors, so its floats carry no name and take the ink
  // colour. Counts of 2 and 20 give five floats.
  const auto counts = rising(recap->moments[1], std::nullopt);
  ASSERT_EQ(counts.size(), 5u);
  EXPECT_EQ(counts[0].name, "");
  EXPECT_EQ(counts[0].color, recap_colors::kInk);

  EXPECT_EQ(jsNumber(125), "125");
  EXPECT_EQ(jsNumber(125.5), "125.5");
  EXPECT_EQ(jsNumber(0.1), "0.1");

  ui::ensureFonts();
  const ui::TextStyle base = ui::defaultTextStyle();
  const std::vector<ui::Rect> clear = StageWords(*recap, recap->moments[0], MomentCard::cueStyle(base)).clear();
  const auto placed = MomentCard::place(*recap, recap->moments[0], std::string("a"), clear, base);
  EXPECT_FALSE(placed.empty());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    // Both boxes of a pair are grown by 6, so two floats keep 12 units between them, while a float
    // keeps 6 from the words. With the margin's top at 8 or more, the box itself starts at 14 or
    // lower.
    const ui::Rect margin = placed[i].box.inflate(6);
    EXPECT_GE(margin.y, 8);
    EXPECT_GE(placed[i].fade, 0.35);
    EXPECT_GE(placed[i].lift, 0.9);
    for (const ui::Rect& c : clear) EXPECT_FALSE(margin.overlaps(c));
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(margin.overlaps(placed[j].box.inflate(6)));
  }
  const auto again = MomentCard::place(*recap, recap->moments[0], std::string("a"), clear, base);
  ASSERT_EQ(again.size(), placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(again[i].box, placed[i].box);
}

}  // namespace
}  // namespace bl::party
