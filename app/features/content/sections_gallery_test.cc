// Pictures of the title page's sections and sheets against docs/pictures/sections/, on the fake service.
#include <glib.h>

#include <filesystem>

#include "core/theme/app_theme.h"
#include "features/content/episodes/desktop_episode_guide.h"
#include "features/content/episodes/episode_guide_section.h"
#include "features/content/lists/list_membership_sheet.h"
#include "features/content/people/detail_meta.h"
#include "features/content/ratings/detail_ratings.h"
#include "features/content/reviews/reviews_block.h"
#include "features/content/section_test_fixture.h"
#include "features/content/share/share_sheet.h"
#include "features/home/data/watch_progress_test_fixture.h"
#include "features/player/data/episode_meta.h"
#include "features/shell/desktop_shell.h"
#include "testing/pictures.h"
#include "ui/decoration.h"
#include "ui/image/image_cache.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// The answer for title 42's catalogue. The default season is s1, the one season whose episodes the
// tests also serve.
Json catalogue() {
  return {{"kind", "episodic"},
          {"seasons",
           {{{"key", "s1"}, {"label", "Season 1"}, {"season", 1}, {"episodeCount", 6}},
            {{"key", "s2"}, {"label", "Season 2"}, {"season", 2}, {"episodeCount", 2}}}},
          {"defaultSeasonKey", "s1"}};
}

// Six files with sizes from 710,000,000 to 760,000,000 bytes. The "S01E0" prefix holds only for
// one-digit numbers, so a list of ten or more needs other padding.
Json episodes() {
  const char* titles[] = {"The Night Train", "Sleepers", "Episode 3", "Signal Box", "The Long Tunnel", "Arrival"};
  Json list = Json::array();
  for (int i = 1; i <= 6; ++i) {
    list.push_back({{"channelId", 1},
                    {"messageId", i},
                    {"name", "Night.Rails.S01E0" + std::to_string(i) + ".mkv"},
                    {"label", "S01E0" + std::to_string(i)},
                    {"title", titles[i - 1]},
                    {"sizeBytes", 700000000 + i * 10000000}});
  }
  return {{"episodes", list}};
}

// Six episodes of 2940 seconds (49 minutes), matching episodes(), and a seventh that has no file
// there and is marked as coming soon.
Json guideMeta() {
  Json list = Json::array();
  for (int i = 1; i <= 6; ++i)
    list.push_back({{"season_number", 1}, {"episode_number", i}, {"duration_seconds", 2940}});
  list.push_back({{"season_number", 1}, {"episode_number", 7}, {"title", "Terminus"}, {"coming_soon", true}});
  return {{"episodes", list}};
}

// Adds a window, a settling loop and a picture check to the watch-progress fixture. The tests
// script the service's answers where a view needs them, then show the view, settle and paint; an
// answer must be in place before the view that asks for it is shown.
class SectionsGallery : public WatchProgressTest {
 protected:
  void SetUp() override {
    WatchProgressTest::SetUp();
    // Both origins point at the fake service, so requests built from them stay on this machine.
    // TearDown unsets them again for the next test.
    g_setenv("BL_CDN_ORIGIN", svc.origin().c_str(), TRUE);
    g_setenv("BL_TVMAZE_ORIGIN", svc.origin().c_str(), TRUE);
    EpisodeMetaResolver::_reset();
  }
  void TearDown() override {
    // The view goes first, then the loop runs for a while with a condition that never holds, so
    // that work still under way can end before the origins are unset.
    t.mount(ui::Nothing());
    t.pumpAndSettle();
    base::runUntil([] { return false; }, 50);
    g_unsetenv("BL_TVMAZE_ORIGIN");
    g_unsetenv("BL_CDN_ORIGIN");
    WatchProgressTest::TearDown();
  }
  // The width is that of the whole page: 32 of padding on each side leaves 1136 of 1200, or 656 of
  // 720. The builder keeps its own copies, as it may run again after this returns.
  void show(ui::Ref view, bool desktop, double width = 1200) {
    test::mountPage(
        t,
        [view, width](ui::Context& cx) {
          return ui::ColoredBox(c(cx).background,
                                ui::Align({.alignment = ui::Alignment::topLeft},
                                          ui::Padding({.all = 32}, ui::Sized({.width = width - 64}, view))));
        },
        desktop);
  }
  // Until the answers and pictures asked for have come (a loaded machine is slower than the
  // sixty turns that are always run), twice in a row, as an answer may ask for more.
  void settle() {
    // Turns 0 to 59 never count as quiet, so the earliest end is after turn 61, the second idle
    // one. A busy turn starts the count again. After 600 turns it gives up without failing, and
    // the picture check then judges whatever is on screen.
    int quiet = 0;
    for (int i = 0; i < 600 && quiet < 2; ++i) {
      base::runUntil([] { return false; }, 5);
      t.pump(16);
      const bool idle = ApiClient::exchangesUnderWay() == 0 && ui::ImageCache::instance().pendingCount() == 0;
      quiet = i >= 60 && idle ? quiet + 1 : 0;
    }
    // One long step, so that transitions started by the last answers can finish before a picture
    // is taken.
    t.pump(600);
  }
  void paint(const std::string& name) {
    // An expectation, not an assertion: a picture that differs fails the test, but the later ones
    // are still compared.
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/sections/" + name + ".png"));
  }
  // Built afresh for each use. The counts agree with catalogue(): two seasons with 6 + 2 = 8
  // episodes. Playing finishes at once and streaming does nothing.
  DesktopEpisodeGuide::Args guideArgs() {
    return {.title = {.contentId = 42, .title = "Night Rails", .seasonCount = 2, .episodeCount = 8},
            .onPlay = [](std::string, std::int64_t) -> base::Task<> { co_return; },
            .freeEpisode = std::pair<std::int64_t, std::int64_t>(1, 1),
            .onStream = [] {}};
  }

  // Tests that need another size set it before they show the view, so the first layout already
  // uses it.
  ui::Tester t{{.size = {1200, 520}}};
};

// Draws the same title in the wide guide and then in the compact one, from one set of answers and
// one stored history.
TEST_F(SectionsGallery, EpisodeGuides) {
  sync().start();
  signIn("A");
  svc.on("GET", "/svc/api/premium/stream/42").json(catalogue());
  svc.on("GET", "/svc/api/premium/stream/42/season/s1").json(episodes());
  svc.on("GET", "/svc/api/content/42/episode-guide").json(guideMeta());
  // Episode index 1 counts from zero and goes with S01E02. Stopping at 1200 of 2940 seconds leaves
  // it about 41% watched.
  record({.contentId = 42,
          .title = "Night Rails",
          .seasonKey = "s1",
          .episodeIndex = 1,
          .episodeLabel = "S01E02",
          .position = 1200,
          .duration = 2940});
  // Waits for the mark to be finished before the guide is shown. Season one then has a watched
  // episode, a half-watched one and untouched ones in the same picture.
  base::runUntil(watched().mark(42, 0, std::string("S01E01"), "s1"));
  show(ui::make<DesktopEpisodeGuide>(guideArgs()), true);
  settle();
  paint("episode-guide-desktop");
  // The compact guide takes a whole detail record instead of the title arguments, and here it gets
  // no free episode.
  ContentDetail d;
  d.contentId = 42;
  d.title = "Night Rails";
  d.contentType = "SERIES";
  d.seasonNumber = 2;
  d.episodeCount = 8;
  t.setWindow({720, 900});
  show(ui::make<EpisodeGuideSection>(EpisodeGuideSection::Args{
           .detail = d, .onPlay = guideArgs().onPlay, .freeEpisode = std::nullopt, .onStream = [] {}}),
       false, 720);
  settle();
  paint("episode-guide-compact");
}

// The catalogue is refused with 403 while the episode guide still answers, so the episodes'
// details can come only from guideMeta(). Nobody is signed in by this test.
TEST_F(SectionsGallery, LockedGuide) {
  svc.on("GET", "/svc/api/premium/stream/42").status(403);
  svc.on("GET", "/svc/api/content/42/episode-guide").json(guideMeta());
  show(ui::make<DesktopEpisodeGuide>(guideArgs()), true);
  settle();
  paint("episode-guide-locked");
}

TEST_F(SectionsGallery, ReviewsAndRatings) {
  // Replies for review 7: an ordinary one and a removed one, so the picture covers both kinds.
  svc.on("GET", "/svc/api/reviews/7/replies")
      .json({{"items",
              {{{"id", 70},
                {"body", "The tunnel scene got me too."},
                {"name", "Sara"},
                {"score", 3},
                {"myVote", 1},
                {"premium", true}},
               {{"id", 71}, {"body", "gone"}, {"name", "X"}, {"removed", true}}}},
             {"total", 2}});
  // The ten histogram counts add up to the 81 ratings. Two of the three reviews are passed in,
  // which goes with showMore being set. Ratings here run from 1 to 10, while the average is in
  // stars.
  ReviewsBlock::Args a{
      .contentId = 42,
      .title = "Night Rails",
      .summary =
          RatingSummary{
              .histogram = {1, 0, 2, 3, 5, 9, 14, 22, 17, 8}, .average = 3.8, .ratingCount = 81, .reviewCount = 3},
      .reviews = {{.id = 7,
                   .name = "Abel",
                   .username = "@abel",
                   .dateText = "Jan 5, 2024",
                   .body = "Slow in the best way: every carriage has its own story.",
                   .rating = 9,
                   .edited = true,
                   .score = 12,
                   .myVote = 1,
                   .replyCount = 2,
                   .premium = true},
                  {.id = 8,
                   .name = "Hana",
                   .username = "@hana",
                   .dateText = "Feb 2, 2024",
                   .body = "The ending explains the whole first season.",
                   .rating = 6,
                   .hasSpoilers = true,
                   .score = 2}},
      .myReview = {.rating = 7},
      .showMore = true};
  t.setWindow({680, 1500});
  show(ui::make<ReviewsBlock>(a), true, 680);
  settle();
  // The replies key does not say which review it belongs to, so it is looked up inside review 7.
  // The view has to settle before the tap, to be laid out, and again after it, for the replies to
  // arrive.
  t.tap(ui::find::descendant(ui::find::byKey(ui::Key("review-7")), ui::find::byKey(ui::Key("review-replies"))));
  settle();
  paint("reviews");

  // Goes through the parser, so the service's field names are tested along with the drawing.
  ContentDetail d = parseContentDetail({{"imdb_rating", 7.8},
                                        {"imdb_votes", 800},
                                        {"letterboxd_rating", 3.9},
                                        {"letterboxd_votes", 200},
                                        {"rotten_tomatoes_rating", 85},
                                        {"rotten_tomatoes_votes", 100}});
  // The last of the eight daily counts is 73, the same as today's figure.
  svc.on("GET", "/svc/api/content/42/download-stats")
      .json({{"total", 12840},
             {"month", 2310},
             {"week", 604},
             {"today", 73},
             {"daily",
              {{{"count", 40}},
               {{"count", 62}},
               {{"count", 55}},
               {{"count", 90}},
               {{"count", 73}},
               {{"count", 120}},
               {{"count", 98}},
               {{"count", 73}}}}});
  t.setWindow({1200, 620});
  show(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                  {DetailRatings(d), ui::make<DownloadStatsSection>(42)}),
       true);
  settle();
  paint("ratings-and-downloads");
}

// Everything drawn comes from the record filled in here, so no answers are scripted.
TEST_F(SectionsGallery, Credits) {
  ContentDetail d;
  d.contentId = 42;
  d.parentalRating = "PG-13";
  d.origins = {"Ethiopia", "Kenya"};
  d.audience = {"Adults"};
  d.tags = {"slow burn", "trains", "mystery"};
  d.directors = {{.personId = 1, .name = "Mira Tesfaye", .role = "Director"}};
  // Runs from 2 to 11 and makes ten actors; id 1 is taken by the director.
  for (int i = 2; i < 12; ++i)
    d.actors.push_back({.personId = i, .name = "Actor " + std::to_string(i), .role = "Passenger"});
  d.studios = {{.id = 5, .title = "Northbound Pictures"},
               {.id = 6, .title = "Rift Valley Films"},
               {.id = 7, .title = "Signal House"},
               {.id = 8, .title = "Ninth Carriage"}};
  t.setWindow({1200, 1100});
  show(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                  {DetailMeta(d), DetailCredits(d)}),
       true);
  settle();
  paint("credits");
}

TEST_F(SectionsGallery, Sheets) {
  signIn("A");
  // Two lists, of which the next answer says only list 3 holds title 42. The sheet therefore has
  // one list of each state to show.
  svc.on("GET", "/svc/api/lists")
      .json({{"items",
              {{{"id", 3}, {"name", "Weekend"}, {"itemCount", 4}, {"visibility", "public"}},
               {{"id", 4}, {"name", "Watch with Dad"}, {"itemCount", 1}, {"visibility", "private"}}}}});
  svc.on("GET", "/svc/api/lists/content/42").json({{"listIds", {3}}});
  t.setWindow({1000, 700});
  // Opening a sheet needs a context from inside the mounted page, so an empty page hands its own
  // out. It is set once show has pumped a frame, and is usable only while that page stays mounted.
  ui::Context* page = nullptr;
  show(ui::Builder([&page](ui::Context& cx) {
         page = &cx;
         return ui::Nothing();
       }),
       true);
  auto& nav = t.state<ui::NavigatorState>(ui::find::byType<ui::Navigator>());
  base::spawn(showListMembershipSheet(*page, 42));
  settle();
  paint("list-sheet");
  // Closes the first sheet before the next opens, so the second picture has one sheet over the
  // page.
  nav.maybePop();
  settle();
  // Spawned, not awaited, so the test can tap and paint while the sheet is open.
  base::spawn(showShareSheet(*page, "Abel on Night Rails", "https://brisalune.example/"));
  settle();
  // Copying changes the button's icon and words, and the picture is taken in that state.
  t.tap(ui::find::byKey(ui::Key("share-copy")));
  settle();
  paint("share-sheet");
  nav.maybePop();
  settle();
}

}  // namespace
}  // namespace bl
