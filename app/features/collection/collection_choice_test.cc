// The watch-status bar's numbers and switches, and the remembered layout
// choice against a real preferences file.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

#include "base/async/run_until.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_theme.h"
#include "features/collection/collection_rows.h"
#include "features/collection/data/structure_choice.h"
#include "features/collection/widgets/watch_status_bar.h"
#include "features/home/data/home_test_fixture.h"
#include "platform/prefs/prefs.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl {
namespace {

// Percentages round to the nearest whole and halves go up: 2 of 3 is 66.67 and gives 67, 1 of 8 is
// 12.5 and gives 13. Watched counts outside the total are clamped: 5 of 3 gives 100 with 0 to
// watch, and -1 of 4 counts as none watched. A total of 0 gives 0 and must not divide.
TEST(WatchStatusNumbers, ShareAndToWatchFollowTheTotal) {
  // total, watched, percent, to watch
  const std::tuple<int, int, int, int> cases[] = {
      {3, 1, 33, 2}, {3, 2, 67, 1}, {8, 1, 13, 7}, {3, 5, 100, 0}, {2, 1, 50, 1}, {0, 0, 0, 0}, {4, -1, 0, 4}};
  for (auto [total, watched, percent, toWatch] : cases) {
    EXPECT_EQ(watchedPercent(total, watched), percent) << total << "/" << watched;
    EXPECT_EQ(toWatchCount(total, watched), toWatch) << total << "/" << watched;
  }
}

class CollectionChoice : public HomeDataTest {
 protected:
  // The choice is static and outlives a test, so it is cleared on both sides of each one.
  void SetUp() override {
    HomeDataTest::SetUp();
    StructureChoice::resetForTest();
  }
  // The view is unmounted and a frame pumped first, so nothing on screen still uses the choice or
  // the fixture when they go.
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    StructureChoice::resetForTest();
    HomeDataTest::TearDown();
  }
  void show(ui::Ref view) {
    t.mount(Themed(AppTheme::dark(), std::move(view)));
    t.pump();
  }
  // Writes the key behind StructureChoice's back, as an earlier run would have left it. No value
  // removes the key, which differs from storing false.
  static void stored(std::optional<bool> list) {
    auto prefs = AppStorage::prefs();
    ASSERT_TRUE(prefs);
    if (list)
      prefs->setBool(StructureChoice::kKey, *list);
    else
      prefs->remove(StructureChoice::kKey);
  }
  static void restored() { base::runUntil(StructureChoice::restore()); }

  ui::Tester t{{.size = {800, 400}}};
};

TEST_F(CollectionChoice, TheBarShowsItsNumbersAndAnswersItsTaps) {
  show(WatchStatusBar({.total = 0}));
  EXPECT_FALSE(t.exists(ui::find::text("All")));

  std::optional<WatchStatus> picked;
  std::optional<bool> dim;
  // Watched is above the total here, so "To watch" must show 0 and not -100.
  show(WatchStatusBar({.total = 1200,
                       .watched = 1300,
                       .status = WatchStatus::watched,
                       .onStatus = [&](WatchStatus s) { picked = s; },
                       .onDim = [&](bool d) { dim = d; }}));
  EXPECT_TRUE(t.exists(ui::find::text("1,200")));
  EXPECT_TRUE(t.exists(ui::find::text("1,300")));
  EXPECT_TRUE(t.exists(ui::find::text("0")));
  EXPECT_TRUE(t.exists(ui::find::text("Dim watched")));
  EXPECT_EQ(t.semanticsOne({.name = "Watched, 1,300", .role = ui::SemanticsRole::tab}).data.flags.selected, true);
  EXPECT_EQ(t.semanticsOne({.name = "All, 1,200", .role = ui::SemanticsRole::tab}).data.flags.selected, false);
  EXPECT_EQ(t.semanticsOne({.name = "Dim watched", .role = ui::SemanticsRole::toggleButton}).data.flags.toggled, false);

  t.tap(ui::find::text("To watch"));
  EXPECT_EQ(picked, WatchStatus::toWatch);
  t.tap(ui::find::text("Dim watched"));
  EXPECT_EQ(dim, true);

  // With dimming on, the visible text changes but the semantic name stays "Dim watched"; the
  // toggled flag carries the state. A tap reports the opposite of the value passed in.
  show(WatchStatusBar({.total = 3, .watched = 1, .dim = true, .onDim = [&](bool d) { dim = d; }}));
  EXPECT_TRUE(t.exists(ui::find::text("Watched dimmed")));
  EXPECT_EQ(t.semanticsOne({.name = "Dim watched", .role = ui::SemanticsRole::toggleButton}).data.flags.toggled, true);
  t.tap(ui::find::text("Watched dimmed"));
  EXPECT_EQ(dim, false);
}

TEST_F(CollectionChoice, TheToggleNamesItsWellsAndTheirState) {
  std::optional<bool> changed;
  show(StructureToggle(true, [&](bool l) { changed = l; }));
  EXPECT_EQ(t.semanticsOne({.name = "List view", .role = ui::SemanticsRole::button}).data.flags.selected, true);
  EXPECT_EQ(t.semanticsOne({.name = "Grid view", .role = ui::SemanticsRole::button}).data.flags.selected, false);
  // The callback receives "is a list", so the grid well answers false.
  t.tap(ui::find::byKey(ui::Key("grid-view")));
  EXPECT_EQ(changed, false);
}

TEST_F(CollectionChoice, TheStoredChoiceIsReadOnceAndLaterStartsAsAList) {
  stored(true);
  // The reading is started but not yet run to its end, so there is no choice to answer.
  auto reading = StructureChoice::restore();
  // A page opened before the reading ends starts as a grid.
  EXPECT_EQ(StructureChoice::listView(), std::nullopt);
  base::runUntil(reading);
  EXPECT_EQ(StructureChoice::listView(), true);

  // Read once per run: a later call answers the same reading.
  stored(false);
  restored();
  EXPECT_EQ(StructureChoice::listView(), true);

  // A choice is written for the next run.
  StructureChoice::remember(false);
  // Two choices in a row: the later one must be the one left in the file.
  StructureChoice::remember(true);
  StructureChoice::resetForTest();  // a restart
  restored();
  EXPECT_EQ(StructureChoice::listView(), true);
}

TEST_F(CollectionChoice, AChoiceMadeWhileReadingWinsAndAMissingKeyLeavesNone) {
  stored(std::nullopt);
  restored();
  EXPECT_EQ(StructureChoice::listView(), std::nullopt);

  StructureChoice::resetForTest();
  stored(false);
  auto reading = StructureChoice::restore();
  // The file says false, but this choice comes before the reading ends, so the late result must
  // not replace it.
  StructureChoice::remember(true);
  base::runUntil(reading);
  EXPECT_EQ(StructureChoice::listView(), true);
}

}  // namespace
}  // namespace bl
