// The title details panel against the loopback service: the meta line and
// chips of an answer, the failure text, and "Try again".
#include "features/player/sheets/title_details_panel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/theme/app_theme.h"
#include "features/player/data/playback_test_env.h"
#include "features/player/sheets/panel_test_host.h"
#include "features/player/sheets/player_panels.h"
#include "testing/pictures.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

// Season count picks the second part of the line. Three seasons give "3 seasons" and hide the 45
// minute runtime, while one season falls back to the runtime, "45m".
TEST(TitleFactsText, MetaLineRuntimeAndRatings) {
  TitleFacts series{.year = 2019, .runtimeMinutes = 45, .seasonCount = 3, .parentalRating = "TV-14"};
  EXPECT_EQ(titleMetaLine(series), "2019  ·  3 seasons  ·  TV-14");
  series.seasonCount = 1;
  EXPECT_EQ(titleMetaLine(series), "2019  ·  45m  ·  TV-14");
  // A year and runtime of zero count as unknown: their parts and separators are left out, so only
  // the rating remains.
  EXPECT_EQ(titleMetaLine(TitleFacts{.runtimeMinutes = 0, .parentalRating = "R"}), "R");
  EXPECT_EQ(runtimeText(95), "1h 35m");
  EXPECT_EQ(runtimeText(120), "2h");
  EXPECT_EQ(runtimeText(45), "45m");
  // 7.44 is cut to one decimal, "7.4". TMDB 6.8 is given too but must not appear, since an IMDb
  // rating is there; the next check drops IMDb and TMDB returns.
  EXPECT_EQ(ratingTexts(
                TitleFacts{.imdbRating = 7.44, .tmdbRating = 6.8, .rottenTomatoesRating = 91, .metacriticRating = 80}),
            (std::vector<std::string>{"IMDb 7.4", "RT 91%", "MC 80"}));
  EXPECT_EQ(ratingTexts(TitleFacts{.tmdbRating = 6.8}), std::vector<std::string>{"TMDB 6.8"});
}

class TitleDetailsPanelTest : public ::testing::Test {
 protected:
  // Leaves the load option at its default, so these tests run fetchTitleFacts and the JSON reading
  // against the stubbed service and not a ready-made record.
  void mount() {
    t.mount(Themed(AppTheme::dark(),
                   ui::Align({.alignment = ui::Alignment::centerRight},
                             ui::Sized({.width = 480, .height = 680},
                                       ui::make<TitleDetailsPanel>(TitleDetailsPanelOptions{
                                           .contentId = 42, .heading = "Playing title", .onLink = [this](TitleLink l) {
                                             // Links are collected here in tap order, so a test
                                             // can check what each tap carried.
                                             links.push_back(l);
                                           }})))));
  }
  // Draws a frame on each poll, because the answer arrives asynchronously and its text exists only
  // after a rebuild. The result is false when the text has not appeared within the limit.
  bool shows(const std::string& text) {
    return base::runUntil(
        [&] {
          t.pump(16);
          return t.exists(ui::find::text(text));
        },
        5000);
  }
  // Counts the requests for title 42. Calls are looked up without the "/svc" prefix that the
  // stubbed routes carry.
  std::size_t gets() { return env.calls("GET", "/api/content/42").size(); }
  void picture(const char* name) {
    const std::string dir = "docs/pictures/player/";
    EXPECT_TRUE(testing_pictures::matches(t, dir + name));
  }

  // Members are destroyed in reverse order, so the tester and its mounted panel go before the
  // environment whose service they load from.
  testing::ScopedEnv env;
  ui::Tester t{{.size = {1280, 720}}};
  std::vector<TitleLink> links;
};

TEST_F(TitleDetailsPanelTest, ShowsTheTitleWithItsMetaLineChipsAndPeople) {
  base::Json cast = base::Json::array();
  cast.push_back({{"person_id", 7}, {"name", "Ada Director"}, {"role", "director"}});
  for (int i = 0; i < 20; ++i)
    cast.push_back({{"person_id", 100 + i}, {"name", "Actor " + std::to_string(i)}, {"role", "actor"}});
  // An entry without an id must still parse; it may not fail the load of the whole title.
  cast.push_back({{"name", "No Id"}, {"role", "actor"}});
  // Covers the looser shapes of an answer: a full date from which only the year is shown, and
  // genres given both as a plain string and as an object with a name.
  env.svc.on("GET", "/svc/api/content/42")
      .json({{"title", "The Long Night"},
             {"release_date", "2019-03-01"},
             {"season_number", 3},
             {"parental_rating", "TV-14"},
             {"imdb_rating", 8.15},
             {"tmdb_rating", 7.9},
             {"rotten_tomatoes_rating", 91},
             {"genres", {"Drama", {{"name", "Mystery"}}}},
             {"plot_summary", "A town waits for the sun."},
             {"cast", cast},
             {"studios", {{{"id", 3}, {"title", "North Studio"}}}}});
  mount();
  ASSERT_TRUE(shows("2019  ·  3 seasons  ·  TV-14"));
  EXPECT_TRUE(t.exists(ui::find::text("The Long Night")));
  // 8.15 is expected to round up to one decimal, "8.2".
  EXPECT_TRUE(t.exists(ui::find::text("IMDb 8.2")));
  EXPECT_TRUE(t.exists(ui::find::text("RT 91%")));
  EXPECT_FALSE(t.exists(ui::find::text("TMDB 7.9")));
  EXPECT_TRUE(t.exists(ui::find::text("Mystery")));
  EXPECT_TRUE(t.exists(ui::find::text("A town waits for the sun.")));
  // The service sends "director" in lower case and the panel shows it capitalised. A count of one
  // proves that no other text on the panel repeats it.
  EXPECT_EQ(t.count(ui::find::text("Director")), 1u);
  picture("title-details.png");

  // Both taps go to the same mounted panel: the test host does not close it when a link is
  // reported.
  t.tap(ui::find::text("Ada Director"));
  t.tap(ui::find::text("North Studio"));
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].personId, 7);
  // A person's link carries the role as displayed, not as sent. A studio's link has a studio id
  // and no roles.
  EXPECT_EQ(links[0].roles, std::vector<std::string>{"Director"});
  EXPECT_EQ(links[1].studioId, 3);
  EXPECT_TRUE(links[1].roles.empty());
  // Rebuilds and taps must not load the title again.
  EXPECT_EQ(gets(), 1u);
}

TEST_F(TitleDetailsPanelTest, AFailedLoadKeepsTheHeadingAndTryAgainSendsOneRequest) {
  // The first request gets status 500 and the second gets the title, so the panel can recover only
  // by asking again.
  env.svc.on("GET", "/svc/api/content/42").status(500).then().json({{"title", "Back Again"}, {"release_date", "2001"}});
  mount();
  ASSERT_TRUE(shows("Couldn't load this title."));
  // No title was loaded, so the heading from the options is still what names the panel.
  EXPECT_TRUE(t.exists(ui::find::text("Playing title")));
  EXPECT_EQ(gets(), 1u);
  picture("title-details-failed.png");

  t.tap(ui::find::text("Try again"));
  ASSERT_TRUE(shows("Back Again"));
  EXPECT_TRUE(t.exists(ui::find::text("2001")));
  // One tap adds exactly one request to the failed one, and nothing retried by itself in between.
  EXPECT_EQ(gets(), 2u);
}

TEST(TitleDetailsEntry, OpensAsASidePanelAndAnswersTheTappedPersonOrNothing) {
  // Stands in for the default loader, so this test sends no request for the title; the id is
  // ignored.
  const auto facts = [](std::int64_t) -> base::Task<TitleFacts> {
    co_return TitleFacts{.title = "Loaded", .directors = {{.personId = 9, .name = "Dee Rector", .role = "Director"}}};
  };
  using Answer = std::optional<TitleLink>;
  // Runs the panel once with a tap on the person and once with a tap on the close button.
  for (const bool tapPerson : {true, false}) {
    testing::PanelWindow w;
    w.open<Answer>(
        [&](ui::Context& cx) { return showTitleDetailsPanel(cx, {.contentId = 5, .load = facts, .linksLive = true}); });
    ASSERT_TRUE(w.shows("Dee Rector"));
    // 480 wide at most, at the right edge.
    EXPECT_NEAR(w.t.rect(ui::find::byKey(ui::Key("title-details-close"))).right(), 1280 - 12 - 12, 1);
    w.t.tap(tapPerson ? ui::find::text("Dee Rector") : ui::find::byKey(ui::Key("title-details-close")));
    w.t.pumpAndSettle();
    ASSERT_TRUE(w.closed());
    // The cast names the exact answer type, so it throws if the panel closes with anything but an
    // optional link.
    const Answer a = std::any_cast<Answer>(w.answer);
    EXPECT_EQ(a.has_value(), tapPerson);
    // When the panel was closed without a link, the fallback 9 makes this hold, and the line above
    // checks the empty answer. Only the person pass tests the id.
    EXPECT_EQ(a ? a->personId : std::optional<std::int64_t>(9), 9);
  }
}

}  // namespace
}  // namespace bl
