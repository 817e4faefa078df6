// The library subtitles on a real libmpv player with the bars clip and the fake
// service: an episode asks by its number and the playing file, the title's
// remembered language loads by itself, a drop makes a listing under way moot,
// and the viewer's pick is kept beside a downloaded file and remembered.
#include "features/player/screen/library_subtitles.h"

#include <gtest/gtest.h>

#include "base/observe/slot.h"
#include "features/player/screen/screen_hooks.h"
#include "features/player/screen/screen_test_host.h"
#include "testing/media/media.h"

namespace bl::testing {
namespace {

using base::Json;

class LibrarySubtitlesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    platform::video::OpenOptions at{.play = false};
    base::runUntil(screen->main->open(testing_media::barsClip(), at), 30'000);
    ASSERT_TRUE(base::runUntil([&] { return screen->main->state().duration > 0; })) << "the clip has no length";
  }
  // The library's list for the title, and the text of each of its subtitles.
  fake::Route& serve(std::int64_t contentId, const Json& tracks) {
    screen->content = contentId;
    auto& listing = env.svc.on("GET", listingPath(contentId)).json({{"tracks", tracks}});
    env.svc.on("GET", listingPath(contentId) + "/file")
        .body("WEBVTT\n\n00:00:00.000 --> 00:00:04.000\nLibrary cue\n", "text/vtt");
    return listing;
  }
  static std::string listingPath(std::int64_t contentId) {
    return "/svc/api/premium/stream/" + std::to_string(contentId) + "/catalogue-subs";
  }
  static Json track(const std::string& key, const std::string& language) {
    return {{"key", key}, {"language", language}, {"label", "Library " + language}, {"lastCueMs", 3'000}};
  }
  template <typename T>
  bool finish(base::Task<T>& task) {
    return base::runUntil([&] { return task.done(); }, 15'000);
  }
  const platform::video::SubtitleTrack& shown() const { return screen->main->state().track.subtitle; }
};

TEST_F(LibrarySubtitlesTest, AnEpisodeAsksByItsNumberAndFileAndTheTitlesRememberedLanguageLoads) {
  serve(81, Json::array({track("fr.vtt", "fre"), track("en.vtt", "eng")}));
  screen->seriesLabel = "Special";  // no season and number: the library is not asked
  auto opening = screen->library.opened();
  ASSERT_TRUE(finish(opening));
  EXPECT_TRUE(env.svc.requests("GET", listingPath(81)).empty());

  base::runUntil(CatalogueSubChoice::save(81, "fre"));
  screen->seriesLabel = "S02E03";
  opening = screen->library.opened();
  ASSERT_TRUE(finish(opening));
  const auto lists = env.svc.requests("GET", listingPath(81));
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].param("season"), "2");
  EXPECT_EQ(lists[0].param("episode"), "3");
  EXPECT_EQ(lists[0].param("c"), "5");
  EXPECT_EQ(lists[0].param("m"), "70");
  EXPECT_EQ(screen->library.listed().size(), 2u);
  EXPECT_TRUE(shown().data);
  EXPECT_EQ(shown().language, "fre");
  EXPECT_TRUE(screen->subtitles.fromLibrary());
  EXPECT_EQ(screen->addedShown, 1);
}

TEST_F(LibrarySubtitlesTest, ADropWhileTheListingIsUnderWayLeavesItUnlistedAndUnloaded) {
  base::runUntil(CatalogueSubChoice::save(82, "fre"));
  auto& listing = serve(82, Json::array({track("fr.vtt", "fre")})).hold();
  auto opening = screen->library.opened();
  ASSERT_TRUE(base::runUntil([&] { return !env.svc.requests("GET", listingPath(82)).empty(); }));
  screen->library.drop();  // another item
  listing.release();
  ASSERT_TRUE(finish(opening));
  EXPECT_TRUE(screen->library.listed().empty());
  EXPECT_TRUE(env.svc.requests("GET", listingPath(82) + "/file").empty());
  EXPECT_FALSE(shown().data);
}

TEST_F(LibrarySubtitlesTest, TheViewersPickIsKeptBesideTheDownloadAndRemembered) {
  const std::string clip = testing_media::barsClip();
  screen->localPath = clip;
  screen->configured.localPath = clip;
  std::vector<std::string> keptCalls;
  base::Subscriptions hooks;
  hooks += PlayerScreenHooks::keepSubtitle.fill(
      [&](std::string path, std::string language, std::string vtt, bool synced) -> base::Task<bool> {
        keptCalls.push_back(path + " " + language + (synced ? " synced " : " loose ") + vtt.substr(0, 6));
        co_return true;
      });
  serve(83, Json::array({track("fr.vtt", "fre")}));
  auto opening = screen->library.opened();  // the file's own English text stays: nothing loads by itself
  ASSERT_TRUE(finish(opening));
  ASSERT_EQ(screen->library.listed().size(), 1u);
  EXPECT_FALSE(shown().data);

  auto picking = screen->library.pick({.key = "de.vtt", .language = "ger", .label = "German"});
  ASSERT_TRUE(finish(picking));
  EXPECT_EQ(picking.result(), "That subtitle list has changed. Open the panel again.");
  picking = screen->library.pick(screen->library.listed().front());
  ASSERT_TRUE(finish(picking));
  EXPECT_EQ(picking.result(), std::nullopt);
  EXPECT_EQ(shown().language, "fre");
  EXPECT_EQ(keptCalls, std::vector<std::string>{clip + " fre loose WEBVTT"});
  EXPECT_EQ(base::runUntil(CatalogueSubChoice::load(83)), "fre");
}

}  // namespace
}  // namespace bl::testing
