// The pictures of people and circles and the pill of social rows, drawn under a real Tester.
#include <gtest/gtest.h>

#include <cmath>

#include "core/theme/app_theme.h"
#include "features/circle/chat/chat_sheets.h"
#include "features/circle/chat/party_doors.h"
#include "features/circle/widgets/chat_views.h"
#include "features/circle/widgets/message_cards.h"
#include "features/shell/shell_links.h"
#include "features/circle/widgets/circle_avatars.h"
#include "ui/layout.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// At most two letters are taken, upper-cased, from the first words that hold a letter or digit.
// Text in parentheses is dropped, so "a(b) c" gives "AC"; a word of bare punctuation is skipped,
// so "!! 2 fast" gives "2F"; a name with nothing left gives "?". The hyphen in "Sci-fi!" does not
// split it, hence a single "S".
TEST(CircleCrestRules, MonogramsAndHues) {
  const std::pair<const char*, const char*> monograms[] = {
      {"Movie Night (Fridays)", "MN"}, {"Sci-fi!", "S"}, {"(weekly)", "?"}, {"", "?"},
      {"  émile   zola  rules", "ÉZ"}, {"!! 2 fast", "2F"}, {"a(b) c", "AC"}};
  for (const auto& [name, letters] : monograms) EXPECT_EQ(CircleCrest::monogram(name), letters) << name;
  // The pinned value fits a running h * 31 + byte taken modulo 360: 97 * 31 + 98 = 3105, and 3105
  // mod 360 = 225. A changed formula would recolour existing circles, which an exact number
  // catches.
  EXPECT_EQ(CircleCrest::hue("ab"), 225);
  EXPECT_EQ(CircleCrest::hue(""), 0);
  EXPECT_EQ(CircleCrest::hue("Film club"), CircleCrest::hue("Film club"));
  // Letter case counts, so renaming "Film club" to "film club" is expected to move its hue.
  EXPECT_NE(CircleCrest::hue("Film club"), CircleCrest::hue("film club"));
}

TEST(CircleEmoji, TheSheetsFourGroups) {
  std::vector<std::pair<std::string, std::size_t>> shape;
  for (const EmojiGroup& g : emojiGroups()) shape.emplace_back(g.title, g.emojis.size());
  EXPECT_EQ(shape, (std::vector<std::pair<std::string, std::size_t>>{
                       {"Reactions", 16}, {"Faces", 24}, {"Film", 12}, {"Other", 12}}));
  // Strings compare byte for byte, so the heart must carry the U+FE0F selector that asks for the
  // emoji form; a bare U+2764 would fail here and in the quick reactions.
  EXPECT_EQ(emojiGroups()[0].emojis[2], "\u2764\uFE0F");
  EXPECT_EQ(quickReactions().front(), "\u2764\uFE0F");
}

class CircleWidgets : public ::testing::Test {
 protected:
  // Pumps before returning, so lookups right after it see a laid-out tree. Tests call it
  // repeatedly on one tester and rely on the new tree replacing the last, as with the "9+" that
  // must be gone once the live crest is shown.
  void show(ui::Ref view) {
    t.mount(Themed(AppTheme::dark(), ui::Center(std::move(view))));
    t.pump();
  }
  ui::Tester t{{.size = {400, 300}}};
};

// Leaving the poster out makes the crest draw the film's first letter instead, which tests can
// look up as text.
CircleFilm film(std::int64_t id, std::optional<std::string> title, std::optional<std::string> poster = std::nullopt) {
  return CircleFilm{.id = id, .title = std::move(title), .poster = std::move(poster)};
}

TEST_F(CircleWidgets, TheCrestTakesPhotoThenPostersThenBadge) {
  // A relative path is no photo: the badge's monogram shows.
  show(CircleCrestView({.size = 44, .name = "Movie Night", .image = "/p.png"}));
  EXPECT_TRUE(t.exists(ui::find::text("MN")));

  // One film: one upright poster, no count badge.
  show(CircleCrestView({.size = 44, .name = "Club", .films = {film(1, "Heat")}, .filmCount = 1}));
  EXPECT_TRUE(t.exists(ui::find::text("H")));
  EXPECT_FALSE(t.exists(ui::find::text("1")));

  // Five films, twelve in all: three posters and "9+".
  std::vector<CircleFilm> five{film(1, "Alpha"), film(2, "Beta"), film(3, "Gamma"), film(4, "Delta"), film(5, "Eps")};
  // Gamma is third and Delta fourth, so finding "G" but no "D" shows that drawing stops at three
  // posters. The badge follows filmCount, 12, and not the five films passed in.
  show(CircleCrestView({.size = 44, .name = "Club", .films = five, .filmCount = 12}));
  EXPECT_TRUE(t.exists(ui::find::text("9+")));
  EXPECT_TRUE(t.exists(ui::find::text("G")));
  EXPECT_FALSE(t.exists(ui::find::text("D")));

  // Live: the tag from size 40 up, never the count; read as watching now.
  show(CircleCrestView({.size = 44, .name = "Club", .films = five, .filmCount = 12, .live = true}));
  EXPECT_TRUE(t.exists(ui::find::text("LIVE")));
  EXPECT_FALSE(t.exists(ui::find::text("9+")));
  EXPECT_TRUE(t.semanticsExists({.name = "Watching Alpha now"}));
  show(CircleCrestView({.size = 36, .name = "Club", .films = five, .filmCount = 12, .live = true}));
  EXPECT_FALSE(t.exists(ui::find::text("LIVE")));

  // A film with neither title nor poster stands for the circle.
  show(CircleCrestView({.size = 44, .name = "Quiet Room", .films = {film(1, std::nullopt)}, .filmCount = 1}));
  EXPECT_TRUE(t.exists(ui::find::text("QR")));
}

TEST_F(CircleWidgets, ABusyPillIgnoresTaps) {
  int taps = 0;
  auto pill = [&](bool busy) {
    // Both rounds build the same pill, differing only in busy, so nothing else can explain the
    // change in the count. The shared key lets one lookup serve both.
    return ActionPill({.label = "Follow", .primary = true, .busy = busy, .onTap = [&] { ++taps; }, .key = "pill"});
  };
  show(pill(true));
  t.tap(ui::find::byKey(ui::Key("pill")));
  EXPECT_EQ(taps, 0);
  show(pill(false));
  t.tap(ui::find::byKey(ui::Key("pill")));
  EXPECT_EQ(taps, 1);
  EXPECT_GE(t.rect(ui::find::byKey(ui::Key("pill"))).height, 44);
  EXPECT_TRUE(t.semanticsExists({.name = "Follow", .role = ui::SemanticsRole::button}));
}

TEST_F(CircleWidgets, PollBarsVotesAndShareCardsTaps) {
  std::vector<std::optional<std::int64_t>> votes;
  MessagePoll poll = MessagePoll::fromJson({{"question", "When?"},
                                            {"options", {{{"label", "Fri"}, {"votes", 3}}, {{"label", "Sat"}, {"votes", 1}}}},
                                            {"myVote", 0},
                                            {"totalVotes", 4}});
  // Option 0 is already the user's vote, so tapping it reports nullopt, while option 1 reports its
  // index. The handler only records and leaves poll alone, so myVote is still 0 at the second tap.
  show(ui::Sized({.width = 300}, PollCard({.messageId = 5, .poll = poll, .onVote = [&](auto v) { votes.push_back(v); }})));
  EXPECT_TRUE(t.exists(ui::find::text("4 votes")));
  t.tap(ui::find::byKey(ui::Key("poll-5-0")));  // my vote: taken back
  t.tap(ui::find::byKey(ui::Key("poll-5-1")));
  EXPECT_EQ(votes, (std::vector<std::optional<std::int64_t>>{std::nullopt, 1}));
  EXPECT_EQ(voteTotal(1), "1 vote");
  EXPECT_EQ(voteTotal(0), "0 votes");

  std::vector<std::string> parties;
  std::vector<std::int64_t> titles;
  // Declared after the two vectors that its handlers capture by reference, so it is destroyed
  // before them.
  base::Subscriptions fills;
  fills += PartyDoors::openWatchParty.fill([&](ui::Context&, std::string code) -> base::Task<> {
    parties.push_back(code);
    co_return;
  });
  fills += ShellLinks::openContentDetail.fill(
      [&](ui::Context&, std::int64_t id, std::optional<WatchPlace>) { titles.push_back(id); });
  struct Case {
    base::Json ref;
    const char* line;
    bool taps;
  };
  // A party without a live flag reads as ended yet still opens. Content with id 0 stays a plain
  // card, and so does a list, even with id 4.
  const Case cases[] = {
      {{{"type", "watch_party"}, {"code", "P1"}, {"live", true}, {"watching", 3}, {"title", "Heat"}},
       "● Watching together · 3 · Tap to join", true},
      {{{"type", "watch_party"}, {"code", "P2"}, {"title", "Heat"}}, "Watch party ended", true},
      {{{"type", "content"}, {"id", 9}, {"meta", "Movie · 1995"}}, "Movie · 1995", true},
      {{{"type", "content"}, {"id", 0}, {"subtitle", "Gone"}}, "Gone", false},
      {{{"type", "list"}, {"id", 4}, {"title", "Picks"}}, "Picks", false},
  };
  for (const Case& c : cases) {
    show(ui::Sized({.width = 300}, ShareCard(MessageRef::fromJson(c.ref), false)));
    EXPECT_TRUE(t.exists(ui::find::text(c.line))) << c.ref.dump();
    // The key is present just on cards that can be tapped, so its absence is the check for the
    // plain ones.
    EXPECT_EQ(t.exists(ui::find::byKey(ui::Key("share-card"))), c.taps) << c.ref.dump();
    if (c.taps) t.tap(ui::find::byKey(ui::Key("share-card")));
  }
  EXPECT_EQ(parties, (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(titles, (std::vector<std::int64_t>{9}));
}

TEST_F(CircleWidgets, BubblesOfEveryKindLayOut) {
  const base::Json kinds[] = {
      {{"id", 2}, {"userId", "a"}, {"author", {{"id", "a"}, {"name", "Ana"}}}, {"body", ""},
       {"createdAt", "2026-12-28T05:12:00Z"},
       {"ref", {{"type", "content"}, {"id", 104}, {"title", "The Long Quiet"}}}},
      {{"id", 4}, {"userId", "a"}, {"author", {{"id", "a"}, {"name", "Ana"}}}, {"body", "x"},
       {"createdAt", "2026-12-28T05:12:00Z"}, {"reactions", {{{"emoji", "🍿"}, {"count", 1}, {"mine", false}}}}},
      {{"id", 3}, {"userId", "b"}, {"author", {{"id", "b"}, {"name", "Bruno"}}}, {"body", ""},
       {"createdAt", "2026-12-28T05:14:00Z"},
       {"ref", {{"type", "watch_party"}, {"code", "P9"}, {"title", "Night"}, {"live", true}, {"watching", 3}}}},
      {{"id", 1}, {"userId", "b"}, {"author", {{"id", "b"}, {"name", "Bruno"}}}, {"body", "Agreed"},
       {"createdAt", "2026-12-28T05:10:00Z"}, {"replyTo", {{"id", 3}, {"author", "Ana"}, {"excerpt", "What?"}}}},
  };
  for (const base::Json& j : kinds) {
    const CircleMessage m = CircleMessage::fromJson(j);
    show(ui::Sized({.width = 380}, Bubble({.message = &m, .onVote = [](auto) {}, .onReact = [](auto, bool) {}})));
    const ui::Rect r = t.rect(ui::find::byKey(ui::Key("message-" + std::to_string(m.id))));
    // An unbounded layout would give an infinite height, hence the finite check; the range then
    // catches a collapsed or runaway bubble. The JSON and height are printed to tell which kind
    // failed.
    EXPECT_TRUE(std::isfinite(r.height) && r.height > 20 && r.height < 400) << j.dump() << " " << r.height;
  }
}

// A chip shows its count only past one, is pressed over at least 44 square, and a tap asks for the opposite of mine.
TEST_F(CircleWidgets, ReactionChipsCountsTargetsAndTaps) {
  const CircleMessage m = CircleMessage::fromJson(
      {{"id", 5}, {"userId", "a"}, {"author", {{"id", "a"}, {"name", "Ana"}}}, {"body", "x"},
       {"createdAt", "2026-12-28T05:12:00Z"},
       {"reactions", {{{"emoji", "🍿"}, {"count", 1}, {"mine", false}}, {{"emoji", "🔥"}, {"count", 3}, {"mine", true}}}}});
  std::vector<std::pair<std::string, bool>> asked;
  show(ui::Sized({.width = 380}, Bubble({.message = &m, .onVote = [](auto) {},
                                         .onReact = [&](const std::string& e, bool on) { asked.emplace_back(e, on); }})));
  EXPECT_FALSE(t.exists(ui::find::text("1")));
  EXPECT_TRUE(t.exists(ui::find::text("3")));
  for (const char* emoji : {"🍿", "🔥"}) {
    const ui::Rect r = t.rect(ui::find::byKey(ui::Key(std::string("reaction-") + emoji)));
    EXPECT_GE(r.width, 44);
    EXPECT_GE(r.height, 44);
    t.tap(ui::find::byKey(ui::Key(std::string("reaction-") + emoji)));
  }
  // Popcorn was not mine, so its tap asks for true; fire was mine, so its tap asks for false.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, bool>>{{"🍿", true}, {"🔥", false}}));
}

// The emoji font is installed and Cairo paints its glyphs in colour, not as grey boxes.
TEST_F(CircleWidgets, EmojiAreDrawnInColour) {
  show(ui::Text("\u2764\uFE0F", {.style = ui::TextStyle{.size = 64}}));
  const ui::Rect r = t.rect(ui::find::text("\u2764\uFE0F"));
  int reddish = 0;
  // Every second pixel in both directions is enough: a 64 by 64 box gives 32 * 32 = 1024 samples
  // against the 41 needed.
  for (int y = static_cast<int>(r.top()); y < static_cast<int>(r.bottom()); y += 2)
    for (int x = static_cast<int>(r.left()); x < static_cast<int>(r.right()); x += 2) {
      const ui::Color px = t.pixel(x, y);
      const int red = (px.argb >> 16) & 0xFF, green = (px.argb >> 8) & 0xFF;
      // Grey has equal channels, so it cannot pass both limits: 200, 200, 200 meets the red one
      // and fails the green one.
      if (red > 160 && green < 90) ++reddish;
    }
  EXPECT_GT(reddish, 40);
}

}  // namespace
}  // namespace bl
