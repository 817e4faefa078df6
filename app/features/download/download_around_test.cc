// The count badge on the sidebar and the reveal of a download in the file manager.
#include "core/theme/app_theme.h"
#include "features/download/download_count_badge.h"
#include "features/download/download_reveal.h"
#include "features/download/download_test_fixture.h"
#include "features/shell/desktop_sidebar.h"
#include "features/shell/shell_links.h"
#include "testing/pictures.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl::test {
namespace {

namespace fs = std::filesystem;

// Runs the real sidebar against the download fixture's fake service, with the count badge plugged
// into the sidebar's slot.
class DownloadBadge : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    // The subscription is kept in a member so that the badge stays in the slot for the whole test.
    fill = ShellLinks::downloadCountBadge.fill([](std::optional<ui::Color> ring) { return DownloadCountBadge(ring); });
  }
  static ui::Ref sidebar(bool collapsed) {
    ui::Ref bar = ui::make<DesktopSidebar>(
        DesktopSidebarOptions{.items = {{.label = "Home", .mark = NavMark::home, .selected = true}},
                              .library = {{.label = "Downloads", .mark = NavMark::download}},
                              .collapsed = collapsed});
    return Themed(AppTheme::dark(), ui::Align({.alignment = ui::Alignment::topLeft}, bar));
  }
  base::Subscription fill;
};

TEST_F(DownloadBadge, TheSidebarCountsDownloadsThatAreNotFinished) {
  // The claim is held unanswered, which keeps the download unfinished and the count at 1 while
  // both pictures are compared.
  svc.on("POST", "/svc/api/premium/download/claim").hold().json({{"url", fileUrl("f")}});
  svc.on("GET", "/files/*").file(source.string());
  ui::Tester t({.size = {1280, 720}});
  t.mount(sidebar(false));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::text("1")));

  ASSERT_TRUE(start(request(5)).id);
  ASSERT_TRUE(base::runUntil([&] { return DownloadCount::instance().count() == 1; }, 5000));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("1")));
  const std::string dir = "docs/pictures/downloads/";
  EXPECT_TRUE(testing_pictures::matches(t, dir + "download-badge-sidebar.png"));
  t.mount(sidebar(true));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("1")));
  EXPECT_TRUE(testing_pictures::matches(t, dir + "download-badge-sidebar-collapsed.png"));

  // The claim must have arrived before it is released; after that the file is served, the task
  // completes and the count falls back to 0.
  ASSERT_TRUE(reached("POST", "/svc/api/premium/download/claim", 1));
  svc.releaseAll();
  ASSERT_TRUE(taskReaches(TransferStatus::complete));
  ASSERT_TRUE(base::runUntil([&] { return DownloadCount::instance().count() == 0; }, 5000));
  t.pumpAndSettle();
  EXPECT_FALSE(t.exists(ui::find::text("1")));
}

// Covers both sides of the limit: 99 is the last number shown as it is. The label has its own
// singular for 1.
TEST(DownloadBadgeText, CountsAboveNinetyNineShowAsNinetyNinePlus) {
  EXPECT_EQ(downloadCountText(99), "99");
  EXPECT_EQ(downloadCountText(100), "99+");
  EXPECT_EQ(downloadCountLabel(1), "1 download in progress");
  EXPECT_EQ(downloadCountLabel(3), "3 downloads in progress");
}

// Replaces the opener with one that records the command, so no file manager starts during the
// tests.
class Reveal : public ::testing::Test {
 protected:
  void SetUp() override {
    DownloadReveal::setOpenerForTest([this](std::vector<std::string> argv) {
      opened.push_back(std::move(argv));
      return true;
    });
  }
  void TearDown() override { DownloadReveal::setOpenerForTest({}); }
  std::vector<std::string> reveal(const std::string& path) {
    opened.clear();
    const bool shown = base::runUntil(revealDownload(path));
    // The answer must agree with what happened: true exactly when a command was recorded. The
    // early return below keeps opened[0] from reading an empty list.
    EXPECT_EQ(shown, !opened.empty());
    if (opened.empty()) return {};
    EXPECT_EQ(opened.size(), 1u);
    return opened[0];
  }
  TestFolders folders;
  std::vector<std::vector<std::string>> opened;
};

TEST_F(Reveal, OpensTheFolderOfTheFileOrOfItsPartFile) {
  // The folder name is full of shell characters on purpose. It has to arrive as one unchanged
  // argument, which the exact comparison of the argument lists proves.
  const fs::path show = folders.root / "Show; rm -rf x $(y)";
  writeAll(show / "Ep 1.mkv", "v");
  writeAll(show / "Ep 2.mkv.part", "v");
  using Argv = std::vector<std::string>;
  EXPECT_EQ(reveal((show / "Ep 1.mkv").string()), (Argv{"xdg-open", show.string()}));
  // Asked for by its finished name while only the ".part" file exists.
  EXPECT_EQ(reveal((show / "Ep 2.mkv").string()), (Argv{"xdg-open", show.string()}));
  // Gone, but its folder is still there.
  EXPECT_EQ(reveal((show / "Ep 3.mkv").string()), (Argv{"xdg-open", show.string()}));
  // With no folder on disk, or a bare name without a folder, nothing is opened.
  EXPECT_TRUE(reveal((folders.root / "gone" / "Ep.mkv").string()).empty());
  EXPECT_TRUE(reveal("Ep.mkv").empty());
  EXPECT_EQ(revealTarget((show / "Ep 2.mkv").string()).isFile, true);
  EXPECT_EQ(revealLabel(), "Show in files");
}

}  // namespace
}  // namespace bl::test
