// The guessing screen's pictures, against their committed ones: the film game
// open, part-way with hints, finished with its answer and statistics, free
// play's mix, a failed load and the scene stage's failed face, at 1280x720 and
// below 900 wide.
#include <gtest/gtest.h>

#include "features/games/games_gallery_fixture.h"
#include "features/games/guess/guess_screen.h"

namespace bl {
namespace {

using base::Json;

// One colour for each frame, so a picture shows which frame is on screen. SetUp() indexes this up
// to 5, so it needs six entries.
constexpr unsigned kFrameColours[] = {0x1E3A8A, 0x0F766E, 0x9A3412, 0x6D28D9, 0xA16207, 0x334155};

class GuessGallery : public test::GamesGalleryFixture {
 protected:
  void SetUp() override {
    GamesGalleryFixture::SetUp();
    for (int i = 0; i < 6; ++i) {
      svc.on("GET", "/img/frame-" + std::to_string(i) + ".png").body(test::pngOf(kFrameColours[i], 64, 36), "image/png");
    }
    svc.on("GET", "/img/poster.png").body(test::pngOf(0x7C2D12, 40, 60), "image/png");
    // The three days differ on purpose: one finished and solved, one with attempts but no finish,
    // one with neither.
    svc.on("GET", "/svc/api/games/*/archive")
        .json({{"days", {{{"day", 22}, {"date", "28 December 2026"}, {"finished", true}, {"solved", true}, {"attempts", 3}},
                         {{"day", 21}, {"date", "27 December 2026"}, {"attempts", 2}},
                         {{"day", 20}, {"date", "26 December 2026"}}}}});
    svc.on("GET", "/svc/api/games/*/mix").json({{"count", 240}});
  }
  // Builds the service's answer for one day from the tries made so far, so that frames, hints and
  // answer agree with each other.
  Json puzzle(std::vector<Json> tries, bool finished) {
    Json frames = Json::array();
    // One frame more than the tries is open: none gives 1 frame, three give 4. A finished puzzle
    // gets all 6.
    for (std::size_t i = 0; i < 6 && (finished || i <= tries.size()); ++i) {
      const std::string a = svc.origin() + "/img/frame-" + std::to_string(i) + ".png";
      frames.push_back({{"s", a}, {"l", a}});
    }
    // The next puzzle is 7,200,000 ms, two hours, after the clock's present time, so the countdown
    // does not depend on the day the test runs.
    Json j = {{"day", 22}, {"date", "28 December 2026"}, {"nextAt", base::clock().wallMs() + 7'200'000}, {"max", 6},
              {"frames", frames}, {"guesses", tries}, {"solved", finished}, {"finished", finished},
              {"hints", {{"year", 2022}, {"genres", {"Thriller"}}}}};
    // Hints are sent from the third try on; before that the object is empty.
    if (tries.size() < 3) j["hints"] = Json::object();
    // Id, title and year match the hit guess and the year hint, so the finished screen tells one
    // story.
    if (finished)
      j["answer"] = {{"content_id", 103}, {"title", "Night Ferry to Massawa"}, {"poster", svc.origin() + "/img/poster.png"},
                     {"content_type", "MOVIE"}, {"year", 2022}};
    return j;
  }
  void show(ui::Size size, GuessingGame game = GuessingGame::film) {
    GamesGalleryFixture::show(size, [game] { return GuessScreen(game); });
  }
  const Json miss = {{"id", 102}, {"mark", "miss"}, {"title", "Salt and Cedar"},
                     {"clue", {{"year", {{"answer", "later"}, {"close", true}}}, {"genres", Json::array()}}}};
  const Json skip = {{"id", 0}, {"mark", "skip"}};
  const Json hit = {{"id", 103}, {"mark", "hit"}, {"title", "Night Ferry to Massawa"}};
};

TEST_F(GuessGallery, TheFilmGameInEachPhase) {
  svc.on("GET", "/svc/api/games/guess/today").json(puzzle({}, false));
  show({1280, 720});
  EXPECT_TRUE(picture("guess-open-1280x720.png"));
  show({800, 720});
  EXPECT_TRUE(picture("guess-open-800x720.png"));

  // Three tries without a hit: four frames are open and the hints appear. The route is answered
  // anew before each show(), which puts up the screen for that phase.
  svc.on("GET", "/svc/api/games/guess/today").json(puzzle({miss, skip, miss}, false));
  show({1280, 1200});
  EXPECT_TRUE(picture("guess-part-way-1280x1200.png"));

  svc.on("GET", "/svc/api/games/guess/today").json(puzzle({miss, skip, hit}, true));
  show({1280, 1600});
  EXPECT_TRUE(picture("guess-finished-1280x1600.png"));
  show({800, 1600});
  EXPECT_TRUE(picture("guess-finished-800x1600.png"));

  // Continues from the finished screen at 800 wide, so the tab is switched there and not on a new
  // screen.
  ASSERT_TRUE(t.perform({.name = "Free play", .role = ui::SemanticsRole::tab}, ui::SemanticsAction::tap));
  settle();
  EXPECT_TRUE(picture("guess-free-play-800x1600.png"));

  svc.on("GET", "/svc/api/games/guess/today").status(404).json({{"error", "none"}});
  show({1280, 720});
  EXPECT_TRUE(picture("guess-failed-1280x720.png"));
}

TEST_F(GuessGallery, TheSceneStagesFailedFace) {
  // The playlist has no map line, which makes the engine's open fail and brings up the stage's
  // failed face.
  svc.on("GET", "/scene/index.m3u8").body("#EXTM3U\n#EXTINF:16,\nclip.m4s\n");
  Json p = puzzle({skip}, false);
  // A scene puzzle carries a clip and its open seconds in place of frames.
  p["frames"] = Json::array();
  p["clip"] = svc.origin() + "/scene/index.m3u8";
  p["seconds"] = 2;
  svc.on("GET", "/svc/api/games/scene/today").json(p);
  show({1280, 720}, GuessingGame::scene);
  // Checked before the picture, so a stage that is still loading fails here with a clear cause and
  // not as a picture that differs.
  ASSERT_TRUE(shows("The scene did not load."));
  settle();
  EXPECT_TRUE(picture("scene-failed-1280x720.png"));
}

}  // namespace
}  // namespace bl
