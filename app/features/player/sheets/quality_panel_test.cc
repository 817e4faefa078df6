// The quality panel over a page: its groups and marks, what each row answers,
// and the report entry.
#include "features/player/sheets/quality_panel.h"

#include <gtest/gtest.h>

#include "features/player/sheets/panel_test_host.h"
#include "features/player/sheets/player_panels.h"

namespace bl {
namespace {

using testing::PanelWindow;
using Answer = std::optional<QualityPanelPick>;

// The helper passes no resolution, so the groups these tests expect can come from nothing but the
// file names.
StreamOption file(std::int64_t message, std::string name, std::int64_t size) {
  return StreamOption::bare(1, message, std::move(name), size);
}

// 1080p: three files (the second plays), 720p: one, and one without a resolution.
std::vector<StreamOption> options() {
  // Tests refer to files by zero-based position, one less than the message number: .current = 1 is
  // message 2, the BluRay file.
  return {file(1, "Film.2019.1080p.WEB.x264-AAA.mkv", 2'000'000'000),
          file(2, "Film.2019.1080p.BluRay.x265-BBB.mkv", 4'000'000'000),
          file(3, "Film.2019.1080p.WEB.H264-CCC.mkv", 3'000'000'000), file(4, "Film.2019.720p.WEB.mkv", 900'000'000),
          file(5, "Film.2019.mkv", 0)};
}

// A trailing letter is lower-cased, so "1080P" reads "1080p", while the single "P" is left alone.
// A plain name with size 0 gives the detail line nothing to show.
TEST(QualityPanelText, GroupLabelsAndDetail) {
  EXPECT_EQ(qualityGroupLabel(std::string("1080P")), "1080p");
  EXPECT_EQ(qualityGroupLabel(std::string("P")), "P");
  EXPECT_EQ(qualityGroupLabel(std::nullopt), "Other");
  EXPECT_EQ(qualityTierDetail(file(1, "plain", 0), std::nullopt), "");
}

class QualityPanelTest : public ::testing::Test {
 protected:
  // The input is captured by value, so the callback owns its options after the caller's temporary
  // is gone.
  void open(QualityPanelInput in) {
    w.open<Answer>([in](ui::Context& cx) { return showQualityPanel(cx, in); });
  }
  // Taps a row and expects the panel to close with an answer. If it stays open, the result is none
  // instead of a cast of an answer that was never given, and the caller's ASSERT_TRUE stops the
  // test.
  Answer tapped(const ui::Finder& f) {
    w.t.tap(f);
    w.t.pumpAndSettle();
    EXPECT_TRUE(w.closed());
    return w.closed() ? std::any_cast<Answer>(w.answer) : std::nullopt;
  }
  PanelWindow w;
};

TEST_F(QualityPanelTest, GroupsByResolutionWithThePlayingGroupOpen) {
  open({.options = options(), .current = 1, .automatic = QualityPanelInput::Automatic{true, "720p"}});
  EXPECT_TRUE(w.t.exists(ui::find::text("Auto · 720p")));
  const double y1080 = w.t.rect(ui::find::text("1080p")).y;
  const double y720 = w.t.rect(ui::find::text("720p")).y;
  const double yOther = w.t.rect(ui::find::text("Other")).y;
  EXPECT_LT(y1080, y720);
  EXPECT_LT(y720, yOther);
  EXPECT_TRUE(w.t.exists(ui::find::text("3 files")));
  // Only the 1080p group has a toggle; it is open, so its three files are listed.
  EXPECT_EQ(w.t.count(ui::find::textContaining(" files")), 1u);
  EXPECT_EQ(w.t.count(ui::find::textContaining("Film.2019.1080p")), 3u);
  EXPECT_TRUE(w.t.exists(ui::find::text("REPORT")));
  w.picture("quality.png");

  // Closing the open group hides its files.
  w.t.tap(ui::find::byKey(ui::Key("quality-toggle-1080p")));
  w.t.pumpAndSettle();
  EXPECT_EQ(w.t.count(ui::find::textContaining("Film.2019.1080p")), 0u);
  // The selected group's row picks the playing file again.
  const Answer a = tapped(ui::find::text("1080p"));
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->automatic);
  EXPECT_EQ(a->option, 1);
}

// The closed 1080p group answers index 0, its first file in list order, although that is the
// smallest of the three (2 GB against 4 and 3). With automatic quality off, the entry reads "Auto"
// even though a resolution is supplied.
TEST_F(QualityPanelTest, AClosedGroupsRowPicksItsFirstFile) {
  open({.options = options(), .current = 3, .automatic = QualityPanelInput::Automatic{false, "720p"}});
  EXPECT_TRUE(w.t.exists(ui::find::text("Auto")));
  EXPECT_FALSE(w.t.exists(ui::find::text("Auto · 720p")));
  // Playing a group of one file opens no group.
  EXPECT_EQ(w.t.count(ui::find::textContaining("Film.2019.1080p")), 0u);
  const Answer a = tapped(ui::find::text("1080p"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->option, 0);
}

TEST_F(QualityPanelTest, AutoAFileRowAndTheReportAnswer) {
  struct Case {
    ui::Finder row;
    QualityPanelPick want;
  };
  const Case cases[] = {
      {ui::find::text("Auto · 1080p"), {.automatic = true}},
      {ui::find::textContaining("Film.2019.1080p.WEB.H264-CCC"), {.option = 2}},
      {ui::find::text("This file won't play"), {.problem = PlaybackProblem::unplayable}},
  };
  // Each row answers and closes its panel, so every case needs a window of its own.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.row.description);
    PanelWindow panel;
    panel.open<Answer>([](ui::Context& cx) {
      return showQualityPanel(cx, {.options = options(), .current = 0, .automatic = {{true, "1080p"}}});
    });
    panel.t.tap(k.row);
    panel.t.pumpAndSettle();
    ASSERT_TRUE(panel.closed());
    const Answer a = std::any_cast<Answer>(panel.answer);
    ASSERT_TRUE(a);
    // All three fields are compared, so a row that sets a second meaning fails too: the report
    // must leave automatic false and option empty.
    EXPECT_EQ(a->automatic, k.want.automatic);
    EXPECT_EQ(a->option, k.want.option);
    EXPECT_EQ(a->problem, k.want.problem);
  }
}

// Index 9 lies outside the five options (0 to 4), and leaving out automatic removes the Auto
// entry.
TEST_F(QualityPanelTest, WithNoOptionPlayingNothingIsMarkedAndNothingOpen) {
  open({.options = options(), .current = 9});
  EXPECT_FALSE(w.t.exists(ui::find::text("Auto")));
  EXPECT_EQ(w.t.count(ui::find::textContaining("Film.2019.1080p")), 0u);
  const Answer a = tapped(ui::find::text("720p"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->option, 3);
}

}  // namespace
}  // namespace bl
