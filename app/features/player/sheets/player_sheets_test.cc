// The side-panel presenter over a page: its width, its answer and its
// dismissal; the sleep-timer choice; the season overlay.
#include "features/player/sheets/player_sheets.h"

#include <gtest/gtest.h>

#include "core/theme/app_typography.h"
#include "features/player/sheets/panel_test_host.h"

namespace bl {
namespace {

using testing::PanelWindow;
using SleepAnswer = std::optional<SleepTimerPick>;

// At 1000 the share is 460, so the limit of 440 holds; at 800 the share of 368 is the smaller. The
// sleep panel keeps its 240 because 460 is well above it.
TEST(PlayerPanelWidth, FollowsTheWindow) {
  EXPECT_DOUBLE_EQ(playerPanelWidthFor(440, 1000), 440);
  EXPECT_DOUBLE_EQ(playerPanelWidthFor(440, 800), 368);
  EXPECT_DOUBLE_EQ(playerPanelWidthFor(kSleepPanelWidth, 1000), 240);
}

TEST(PlayerPanel, StandsAtTheRightAndCoversItsWidth) {
  PanelWindow w({800, 600});
  // Filled inside the opening callback, since the cover needs a context to read the window from.
  double cover = 0;
  w.open<SleepAnswer>([&](ui::Context& cx) {
    cover = playerPanelCover(cx, 440);
    return showPlayerPanel<SleepTimerPick>(
        cx, [](ui::Context&) { return PlayerPanel({.title = "Panel", .content = ui::Sized({.height = 100})}); });
  });
  // 368 for the panel plus 24 for the gaps, with no safe inset at the right.
  EXPECT_DOUBLE_EQ(cover, 392);
  // 368 wide (0.46 of the window), 12 from the right edge; the title sits inside its left edge.
  const ui::Rect title = w.t.rect(ui::find::text("Panel"));
  // The card's left edge is at 800 - 12 - 368 = 420. The header pads the title by 18, so it has to
  // start between 420 and 460.
  EXPECT_GE(title.x, 800 - 12 - 368);
  EXPECT_LT(title.x, 800 - 12 - 368 + 40);
  // A tap outside closes it with nothing.
  w.t.tapAt({40, 300});
  w.t.pumpAndSettle();
  // An ASSERT, because the any_cast below throws when the answer does not hold a SleepAnswer.
  ASSERT_TRUE(w.closed());
  EXPECT_FALSE(std::any_cast<SleepAnswer>(w.answer));
}

// One state of the timer at opening and what the panel should show for it.
struct SleepCase {
  std::optional<SleepTimerChoice> current;
  bool series;
  std::optional<std::int64_t> remainingMs;
  std::string endRow;
  std::optional<std::string> subtitle;
  // Whether an "Off" row is expected; it also decides which row the test taps.
  bool off;
};

TEST(SleepTimerPanel, RowsSubtitleAndAnswers) {
  // The cases cover no timer, a timer with minutes left, one with under a minute left, and an
  // end-of-item timer without a remaining time. 12 * 60000 + 5000 ms reads "12m": the 5 seconds
  // are dropped. 40000 ms reads "40s".
  const SleepCase cases[] = {
      {std::nullopt, false, std::nullopt, "End of this film", std::nullopt, false},
      {SleepTimerChoice::minutes15, true, 12 * 60000 + 5000, "End of this episode", "12m LEFT", true},
      {SleepTimerChoice::minutes30, false, 40000, "End of this film", "40s LEFT", true},
      {SleepTimerChoice::endOfItem, true, std::nullopt, "End of this episode", std::nullopt, true},
  };
  for (const SleepCase& k : cases) {
    SCOPED_TRACE(k.endRow);
    PanelWindow w;
    w.open<SleepAnswer>([&](ui::Context& cx) {
      return showSleepTimerPanel(cx, {.current = k.current, .series = k.series, .remainingMs = k.remainingMs});
    });
    EXPECT_TRUE(w.t.exists(ui::find::text(k.endRow)));
    for (const char* row : {"15 minutes", "30 minutes", "45 minutes", "60 minutes"})
      EXPECT_TRUE(w.t.exists(ui::find::text(row)));
    EXPECT_EQ(w.t.exists(ui::find::text("Off")), k.off);
    if (k.subtitle) {
      EXPECT_TRUE(w.t.exists(ui::find::text(*k.subtitle)));
    } else {
      EXPECT_FALSE(w.t.exists(ui::find::textContaining("LEFT")));
    }
    if (k.current == SleepTimerChoice::minutes15) w.picture("sleep-timer.png");

    // Taps "Off" where it exists and a plain choice otherwise, so both kinds of answer are
    // covered.
    w.t.tap(ui::find::text(k.off ? "Off" : "45 minutes"));
    w.t.pumpAndSettle();
    ASSERT_TRUE(w.closed());
    const auto answer = std::any_cast<SleepAnswer>(w.answer);
    // The pick itself must be present even for "Off"; only its choice is empty. A missing pick
    // would mean the panel was dismissed.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->choice, k.off ? std::nullopt : std::optional(SleepTimerChoice::minutes45));
  }
}

// Every row reads in full at the panel's width, the selected one (with its dot) too.
TEST(SleepTimerPanel, RowsReadInFull) {
  // With no timer no row carries the selected mark; with endOfItem the longest label has to share
  // its row with it.
  for (const auto current : {std::optional<SleepTimerChoice>(), std::optional(SleepTimerChoice::endOfItem)}) {
    PanelWindow w;
    w.open<SleepAnswer>([&](ui::Context& cx) { return showSleepTimerPanel(cx, {.current = current, .series = true}); });
    for (const char* row : {"End of this episode", "15 minutes", "Off"}) {
      // "Off" is missing in the round without a timer.
      if (!w.t.exists(ui::find::text(row))) continue;
      // Measured without a width limit, so this is the room the label needs on one line. The check
      // below allows 0.5 for rounding.
      const ui::TextMetrics whole = ui::measureText(
          ui::TextSpan{.text = row, .style = AppTypography::body(14.5, {.weight = 600})}, {.maxLines = 1});
      EXPECT_GE(w.t.rect(ui::find::text(row)).width + 0.5, whole.size.width) << row << " " << current.has_value();
    }
  }
}

TEST(SleepTimerPanel, AReaderHearsTheChosenRowAndClosesThePanelByName) {
  PanelWindow w;
  w.open<SleepAnswer>(
      [](ui::Context& cx) { return showSleepTimerPanel(cx, {.current = SleepTimerChoice::minutes30}); });
  // One selected and one unselected row are checked, so a flag set on all rows or on none would
  // fail.
  EXPECT_EQ(w.t.semanticsOne({"30 minutes", ui::SemanticsRole::button, true}).data.flags.selected, true)
      << w.t.dumpSemantics();
  EXPECT_EQ(w.t.semanticsOne({"45 minutes", ui::SemanticsRole::button, true}).data.flags.selected, false);
  // Finds the button by its spoken name, not by its key, so the label itself is under test.
  ASSERT_TRUE(w.t.perform({"Close", ui::SemanticsRole::button}, ui::SemanticsAction::tap));
  w.t.pumpAndSettle();
  ASSERT_TRUE(w.closed());
  EXPECT_FALSE(std::any_cast<SleepAnswer>(w.answer));
}

// Both ways out must close the panel with none, even though a timer is running.
TEST(SleepTimerPanel, TheCloseButtonAndEscapeAnswerNothing) {
  for (const bool escape : {false, true}) {
    PanelWindow w;
    w.open<SleepAnswer>(
        [](ui::Context& cx) { return showSleepTimerPanel(cx, {.current = SleepTimerChoice::minutes60}); });
    if (escape)
      w.t.sendKey("Escape");
    else
      w.t.tap(ui::find::byKey(ui::Key("player-panel-close")));
    w.t.pumpAndSettle();
    ASSERT_TRUE(w.closed()) << escape;
    EXPECT_FALSE(std::any_cast<SleepAnswer>(w.answer));
  }
}

TEST(SeasonOverlay, OpensAtTheCurrentSeasonAndAnswersThePick) {
  std::vector<SeasonVariant> seasons;
  // Season s sits at index s - 1 under the key "s" plus its number. The label is empty, so the
  // rows are looked up by displayName().
  for (int s = 1; s <= 8; ++s) seasons.push_back({.key = "s" + std::to_string(s), .label = "", .season = s});
  EXPECT_DOUBLE_EQ(seasonOverlayOffset(5, seasons), 4 * kSeasonRowHeight);
  // Compared with a tolerance, since 62.4 has no exact binary form.
  EXPECT_NEAR(seasonOverlayOffset(5, seasons), 249.6, 1e-9);
  EXPECT_DOUBLE_EQ(seasonOverlayOffset(1, seasons), 0);

  using Answer = std::optional<SeasonVariant>;
  PanelWindow w;
  w.open<Answer>([&](ui::Context& cx) { return showSeasonOverlay(cx, 5, seasons); });
  const std::string fifth = seasons[4].displayName();
  ASSERT_TRUE(w.t.exists(ui::find::text(fifth)));
  // The current season stands in the middle of the window.
  EXPECT_NEAR(w.t.center(ui::find::text(fifth)).y, 720.0 / 2 - kSeasonRowHeight / 2, 32);
  w.picture("season-overlay.png");
  // Index 5 is season 6, the row right below the current one, so it can be tapped without
  // scrolling.
  w.t.tap(ui::find::text(seasons[5].displayName()));
  w.t.pumpAndSettle();
  ASSERT_TRUE(w.closed());
  const auto answer = std::any_cast<Answer>(w.answer);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->key, "s6");

  // A fresh window for the other way out: the close button has to answer none, not the current
  // season.
  PanelWindow again;
  again.open<Answer>([&](ui::Context& cx) { return showSeasonOverlay(cx, 2, seasons); });
  again.t.tap(ui::find::byKey(ui::Key("season-overlay-close")));
  again.t.pumpAndSettle();
  ASSERT_TRUE(again.closed());
  EXPECT_FALSE(std::any_cast<Answer>(again.answer));
}

}  // namespace
}  // namespace bl
