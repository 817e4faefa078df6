/*
 * Table-driven checks of the restore decision, then file tests in per-process folders under the
 * temporary directory, then the picture-in-picture placement. The planning tests are pure: a saved
 * geometry, a list of work areas and a primary index go in, and the whole plan is compared. The
 * file tests go through saveGeometry and loadGeometry on real paths and remove their folder in
 * their last statement. PrintTo sits outside the unnamed namespace so that googletest can find it
 * and show a readable plan when a comparison fails.
 */
#include "host/window_geometry.h"

#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "host/pip_geometry.h"

namespace host {

void PrintTo(const RestorePlan& p, std::ostream* os) {
  // An absent coordinate prints as "none", which keeps "not moved" apart from a move to 0.
  auto opt = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("none"); };
  *os << p.width << "x" << p.height << " at " << opt(p.x) << "," << opt(p.y) << (p.maximized ? " maximized" : "");
}

namespace {

// Expected plans on two 1920 x 1050 monitors side by side, except in the last row. The first two
// rows are one pixel short of 640 x 400 in one direction only, so each limit is tested alone.
TEST(PlanRestore, Table) {
  const std::vector<Rect> two = {{0, 0, 1920, 1050}, {1920, 0, 1920, 1050}};
  struct Case {
    const char* name;
    SavedGeometry saved;
    std::vector<Rect> areas;
    int primary;
    std::optional<RestorePlan> want;
  };
  // The overlap rows turn on one pixel. A window 1000 wide at 1420 ends at 2420 and covers 500
  // pixels of each monitor; the first wins although the primary is 1, and x becomes 1920 - 1000 =
  // 920. At 1421 the split is 499 to 501, so the second wins and x is raised to its left edge,
  // 1920.
  const Case cases[] = {
      {"too narrow", {639, 700, 10, 10, true}, two, 0, std::nullopt},
      {"too low", {1000, 399, 10, 10, false}, two, 0, std::nullopt},
      {"fits on first", {1280, 720, 100, 50, false}, two, 0, RestorePlan{1280, 720, 100, 50, false}},
      {"no x: size clamped to primary, not moved",
       {2500, 720, std::nullopt, 0, false},
       two,
       1,
       RestorePlan{1920, 720, std::nullopt, std::nullopt, false}},
      {"on no monitor: clamped to primary, not moved",
       {1280, 2000, 9000, 9000, false},
       two,
       -1,
       RestorePlan{1280, 1050, std::nullopt, std::nullopt, false}},
      {"equal overlap: lower index wins", {1000, 700, 1420, 0, false}, two, 1, RestorePlan{1000, 700, 920, 0, false}},
      {"larger overlap on second", {1000, 700, 1421, 0, false}, two, 0, RestorePlan{1000, 700, 1920, 0, false}},
      {"larger than area: shrunk and pulled inside",
       {2400, 1200, -300, -40, false},
       two,
       0,
       RestorePlan{1920, 1050, 0, 0, false}},
      {"maximized: not moved",
       {1280, 720, 100, 50, true},
       two,
       0,
       RestorePlan{1280, 720, std::nullopt, std::nullopt, true}},
      {"empty work areas skipped",
       {1280, 720, 10, 10, false},
       {{0, 0, 0, 0}, {0, 0, 1366, 768}},
       0,
       RestorePlan{1280, 720, 10, 10, false}},
  };
  // The row's name is streamed so that a failure tells which case broke.
  for (const auto& c : cases) EXPECT_EQ(planRestore(c.saved, c.areas, c.primary), c.want) << c.name;
}

// Saved values at the integer limits: the far edges lie past them.
TEST(PlanRestore, ExtremeValues) {
  const std::vector<Rect> two = {{0, 0, 1920, 1050}, {1920, 0, 1920, 1050}};
  // Starts 500 below INT_MAX and is 1000 wide, so its far edge is 500 past what an int holds.
  const Rect nearEnd{INT_MAX - 500, INT_MAX - 500, 1000, 1000};
  struct Case {
    const char* name;
    SavedGeometry saved;
    std::vector<Rect> areas;
    std::optional<RestorePlan> want;
  };
  // Edges such as x + width do not fit an int here. INT_MAX wide from x = 1 covers 1919 columns of
  // the first monitor and 1920 of the second, so the second wins. From -2000000000 the right edge
  // is 147483647, both monitors are covered fully, and the tie goes to the first.
  const Case cases[] = {
      {"far corner",
       {1280, 720, INT_MAX, INT_MAX, false},
       two,
       RestorePlan{1280, 720, std::nullopt, std::nullopt, false}},
      {"near corner",
       {1280, 720, INT_MIN, INT_MIN, false},
       two,
       RestorePlan{1280, 720, std::nullopt, std::nullopt, false}},
      {"largest size just inside", {INT_MAX, INT_MAX, 1, 1, false}, two, RestorePlan{1920, 1050, 1920, 0, false}},
      {"largest size from far left",
       {INT_MAX, INT_MAX, -2000000000, -2000000000, false},
       two,
       RestorePlan{1920, 1050, 0, 0, false}},
      {"far corner maximized",
       {INT_MAX, INT_MAX, INT_MAX, INT_MAX, true},
       two,
       RestorePlan{1920, 1050, std::nullopt, std::nullopt, true}},
      {"work area ending past the limit",
       {800, 600, INT_MAX - 400, INT_MAX - 100, false},
       {nearEnd},
       RestorePlan{800, 600, INT_MAX - 400, INT_MAX - 100, false}},
      {"pulled inside a work area ending past the limit",
       {2000, 2000, INT_MAX, INT_MAX, false},
       {nearEnd},
       RestorePlan{1000, 1000, INT_MAX - 500, INT_MAX - 500, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(planRestore(c.saved, c.areas, 0), c.want) << c.name;
}

TEST(WindowIni, SaveAndLoadRoundTrip) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::string dir = std::string(g_get_tmp_dir()) + "/bl-host-test-" + std::to_string(getpid());
  const std::string path = dir + "/brisalune/window.ini";
  // Nothing has been created yet, so this is the missing-file case.
  EXPECT_FALSE(loadGeometry(path).has_value());
  EXPECT_FALSE(saveGeometry(path, {0, 0, 480, 270}, false));  // picture-in-picture size: not saved
  ASSERT_TRUE(saveGeometry(path, {12, 34, 1280, 720}, true));
  GStatBuf st;
  ASSERT_EQ(g_stat((dir + "/brisalune").c_str(), &st), 0);
  // The mask keeps only the permission bits; st_mode also carries the file type.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto g = loadGeometry(path);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 1280);
  EXPECT_EQ(g->height, 720);
  EXPECT_EQ(g->x, 12);
  EXPECT_EQ(g->y, 34);
  EXPECT_TRUE(g->maximized);

  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // it is read. A word for x and no y or maximized at all must still load: x stays empty and y
  // falls back to 0.
  std::ofstream(path) << "[window]\nwidth=900\nheight=600\nx=left\n";
  g = loadGeometry(path);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->x.has_value());
  EXPECT_EQ(g->y, 0);
  std::filesystem::remove_all(dir);
}

// Not a regular file of sane size: taken as damaged, at once.
TEST(WindowIni, FifoAndHugeFileAreIgnored) {
  const std::filesystem::path dir =
      std::filesystem::path(g_get_tmp_dir()) / ("bl-host-odd-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Loads by itself, so a refusal of the huge file comes from its size and not from its content.
  const std::string valid = "[window]\nwidth=900\nheight=600\nx=1\ny=2\n";

  const std::string fifo = (dir / "fifo.ini").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(loadGeometry(fifo).has_value());  // with no writer: must not wait for one

  const std::string huge = (dir / "huge.ini").string();
  std::ofstream(huge) << valid;
  // 300 MiB in length, but the added part is a hole that takes up next to no disk space.
  std::filesystem::resize_file(huge, 300u << 20);  // sparse
  EXPECT_FALSE(loadGeometry(huge).has_value());

  EXPECT_FALSE(loadGeometry(dir.string()).has_value());  // a folder

  // At the limit it is still read.
  const std::string full = (dir / "full.ini").string();
  // The 2 stands for the "#" and the closing newline, which brings the file to exactly 65536
  // bytes. The filler is a key file comment and leaves the values as they are.
  std::ofstream(full) << valid << "#" << std::string(64 * 1024 - valid.size() - 2, 'x') << "\n";
  ASSERT_EQ(std::filesystem::file_size(full), 64u * 1024);
  EXPECT_TRUE(loadGeometry(full).has_value());
  // One more byte, an empty line that is still valid in a key file, so only the size can cause the
  // refusal.
  std::ofstream(full, std::ios::app) << "\n";
  EXPECT_FALSE(loadGeometry(full).has_value());
  std::filesystem::remove_all(dir);
}

// The window goes to the top right corner, 24 pixels from both edges: 1366 - 480 - 24 = 862. In
// the 400 x 300 area the size drops to what the margins leave, 400 - 48 = 352 by 300 - 48 = 252.
// In the 360 x 200 area that would be 312 x 152, and the size stops at 320 x 180 instead. Without
// an area there is a size but no position.
TEST(PipPlacement, Table) {
  const Rect a{0, 0, 1366, 768}, b{10, 20, 400, 300}, c{0, 0, 360, 200}, big{0, 0, 1920, 1080};
  EXPECT_EQ(pipPlacement(&a), (PipPlacement{480, 270, true, 862, 24}));
  EXPECT_EQ(pipPlacement(&b), (PipPlacement{352, 252, true, 10 + 400 - 352 - 24, 44}));
  EXPECT_EQ(pipPlacement(&c), (PipPlacement{320, 180, true, 360 - 320 - 24, 24}));
  EXPECT_EQ(pipPlacement(&big), (PipPlacement{480, 270, true, 1920 - 504, 24}));
  EXPECT_EQ(pipPlacement(nullptr), (PipPlacement{480, 270, false, 0, 0}));
}

}  // namespace
}  // namespace host
