// The guessing screen's pictures, against their committed ones: the film game
// open, part-way with hints, finished with its answer and statistics, free
// play's mix, a failed load and the scene stage's failed face, at 1280x720 and
// below 900 wide.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/theme/app_theme.h"
#include "features/games/games_screen_fixture.h"
#include "features/games/guess/guess_screen.h"
#include "testing/pictures.h"
#include "ui/image/png.h"
#include "ui/image/raster_image.h"
#include "ui/media.h"

namespace bl {
namespace {

using base::Json;

std::string pngOf(unsigned rgb, int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = std::uint8_t(rgb >> 16);
    rgba[i + 1] = std::uint8_t(rgb >> 8);
    rgba[i + 2] = std::uint8_t(rgb);
    rgba[i + 3] = 0xFF;
  }
  std::vector<std::uint8_t> png = ui::encodePng(*ui::RasterImage::fromRgba(rgba, width, height));
  return std::string(png.begin(), png.end());
}

constexpr unsigned kFrameColours[] = {0x1E3A8A, 0x0F766E, 0x9A3412, 0x6D28D9, 0xA16207, 0x334155};

class GuessGallery : public test::GamesScreenFixture {
 protected:
  void SetUp() override {
    GamesScreenFixture::SetUp();
    for (int i = 0; i < 6; ++i) {
      svc.on("GET", "/img/frame-" + std::to_string(i) + ".png").body(pngOf(kFrameColours[i], 64, 36), "image/png");
    }
    svc.on("GET", "/img/poster.png").body(pngOf(0x7C2D12, 40, 60), "image/png");
    svc.on("GET", "/svc/api/games/*/archive")
        .json({{"days", {{{"day", 22}, {"date", "28 December 2026"}, {"finished", true}, {"solved", true}, {"attempts", 3}},
                         {{"day", 21}, {"date", "27 December 2026"}, {"attempts", 2}},
                         {{"day", 20}, {"date", "26 December 2026"}}}}});
    svc.on("GET", "/svc/api/games/*/mix").json({{"count", 240}});
  }
  Json puzzle(std::vector<Json> tries, bool finished) {
    Json frames = Json::array();
    for (std::size_t i = 0; i < 6 && (finished || i <= tries.size()); ++i) {
      const std::string a = svc.origin() + "/img/frame-" + std::to_string(i) + ".png";
      frames.push_back({{"s", a}, {"l", a}});
    }
    Json j = {{"day", 22}, {"date", "28 December 2026"}, {"nextAt", base::clock().wallMs() + 7'200'000}, {"max", 6},
              {"frames", frames}, {"guesses", tries}, {"solved", finished}, {"finished", finished},
              {"hints", {{"year", 2022}, {"genres", {"Thriller"}}}}};
    if (tries.size() < 3) j["hints"] = Json::object();
    if (finished)
      j["answer"] = {{"content_id", 103}, {"title", "Night Ferry to Massawa"}, {"poster", svc.origin() + "/img/poster.png"},
                     {"content_type", "MOVIE"}, {"year", 2022}};
    return j;
  }
  void show(ui::Size size, GuessingGame game = GuessingGame::film) {
    t.mount(ui::Nothing());
    t.setWindow(size);
    t.setMedia(ui::MediaData{.size = size, .disableAnimations = true});
    mountPage([game] { return GuessScreen(game); });
    settle();
  }
  void settle() {
    settleExchanges();
    // Pictures decode on workers: frames and the loop run a while.
    for (int i = 0; i < 40; ++i) {
      base::runUntil([] { return false; }, 5);
      t.clock().advance(50);
      t.pump();
    }
    settleExchanges();
  }
  ::testing::AssertionResult picture(const std::string& name) {
    return testing_pictures::matches(t, "docs/pictures/games/" + name);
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

  svc.on("GET", "/svc/api/games/guess/today").json(puzzle({miss, skip, miss}, false));
  show({1280, 1200});
  EXPECT_TRUE(picture("guess-part-way-1280x1200.png"));

  svc.on("GET", "/svc/api/games/guess/today").json(puzzle({miss, skip, hit}, true));
  show({1280, 1600});
  EXPECT_TRUE(picture("guess-finished-1280x1600.png"));
  show({800, 1600});
  EXPECT_TRUE(picture("guess-finished-800x1600.png"));

  ASSERT_TRUE(t.perform({.name = "Free play", .role = ui::SemanticsRole::tab}, ui::SemanticsAction::tap));
  settle();
  EXPECT_TRUE(picture("guess-free-play-800x1600.png"));

  svc.on("GET", "/svc/api/games/guess/today").status(404).json({{"error", "none"}});
  show({1280, 720});
  EXPECT_TRUE(picture("guess-failed-1280x720.png"));
}

TEST_F(GuessGallery, TheSceneStagesFailedFace) {
  svc.on("GET", "/scene/index.m3u8").body("#EXTM3U\n#EXTINF:16,\nclip.m4s\n");
  Json p = puzzle({skip}, false);
  p["frames"] = Json::array();
  p["clip"] = svc.origin() + "/scene/index.m3u8";
  p["seconds"] = 2;
  svc.on("GET", "/svc/api/games/scene/today").json(p);
  show({1280, 720}, GuessingGame::scene);
  ASSERT_TRUE(shows("The scene did not load."));
  settle();
  EXPECT_TRUE(picture("scene-failed-1280x720.png"));
}

}  // namespace
}  // namespace bl
