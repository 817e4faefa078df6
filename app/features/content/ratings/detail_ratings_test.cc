// The rating sources chosen from a detail answer, their mean and voters, the
// download figures, and the statistics section against the fake service.
#include "features/content/ratings/detail_ratings.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/theme/app_theme.h"
#include "ui/layout.h"
#include "ui/tester.h"

namespace bl {
namespace {

using base::Json;

// Flattens each source to text such as "IMDb 7.8/10", so one comparison checks the choice, the
// order and the formatting together.
std::vector<std::string> labels(const std::vector<DetailRating>& rated) {
  std::vector<std::string> out;
  for (const auto& r : rated) out.push_back(r.source.label + " " + r.source.value + r.source.scale);
  return out;
}

TEST(DetailRatings, SourcesAreChosenByTheCommunityOfTheTitle) {
  struct Case {
    Json answer;
    std::vector<std::string> shown;
  } cases[] = {
      {{{"imdb_rating", 7.8},
        {"imdb_votes", 800},
        {"letterboxd_rating", 3.9},
        {"letterboxd_votes", 200},
        {"rotten_tomatoes_rating", 85},
        {"rotten_tomatoes_votes", 100},
        {"tmdb_rating", 7.6},
        {"tmdb_votes", 900}},
       {"Letterboxd 3.9/5", "IMDb 7.8/10", "Rotten Tomatoes 85%"}},
      // An anime, film or series, shows MyAnimeList; the flag does not make the film a series.
      {{{"is_anime", true}, {"content_type", "MOVIE"}, {"mal_rating", 8.14}, {"letterboxd_rating", 4.1}},
       {"MyAnimeList 8.1/10"}},
      {{{"content_type", "ASIAN"}, {"mdl_rating", 8}, {"letterboxd_rating", 4.1}}, {"MyDramaList 8.0/10"}},
      {{{"tmdb_rating", 7.2}, {"metacritic_rating", 64}}, {"TMDB 7.2/10", "Metacritic 64/100"}},
      {{{"letterboxd_rating", 0}, {"rotten_tomatoes_rating", 0}}, {}},
  };
  for (const Case& c : cases) {
    // The cases start from service answers, so reading the record's fields is covered along with
    // the choice of sources.
    const ContentDetail d = parseContentDetail(c.answer);
    EXPECT_EQ(labels(buildRatingSources(d)), c.shown) << c.answer.dump();
  }
  // The anime flag picks the community source but leaves the title a film.
  const ContentDetail anime = parseContentDetail({{"is_anime", true}, {"content_type", "MOVIE"}});
  EXPECT_TRUE(anime.isFilm());

  // Scores are 7.8 for Letterboxd (3.9 doubled), 7.8 for IMDb and 8.5 for Rotten Tomatoes.
  // Weighted by 200, 800 and 100 votes they sum to 8650, and 8650 / 1100 = 7.86 rounds to 7.9. The
  // 900 TMDB votes don't count, as that source isn't shown.
  const auto film = buildRatingSources(parseContentDetail(cases[0].answer));
  EXPECT_EQ(film[0].source.secondary, "(7.8/10)");
  EXPECT_EQ(meanFromSources(film), 7.9);
  EXPECT_EQ(votesFromSources(film), 1100);
  // A rating without votes still gives a source but neither a mean nor a voter count.
  const auto unvoted = buildRatingSources(parseContentDetail({{"imdb_rating", 6.5}}));
  EXPECT_EQ(meanFromSources(unvoted), std::nullopt);
  EXPECT_EQ(votesFromSources(unvoted), std::nullopt);
}

TEST(DetailRatings, FiguresAndDecimals) {
  // 999 is the last plain number, and 9960 rounds up to ten thousand while keeping its decimal.
  for (auto [n, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0"}, {999, "999"}, {1234, "1.2k"}, {9960, "10.0k"}, {123456, "123k"}}) {
    EXPECT_EQ(formatDownloadFigure(n), text) << n;
  }
  EXPECT_EQ(oneDecimalRating("7"), "7.0");
  EXPECT_EQ(oneDecimalRating("7.84"), "7.8");
  EXPECT_EQ(oneDecimalRating("N/A"), "N/A");
  // Four different numbers, so two swapped arguments would show under the wrong label.
  const auto figures = downloadStatFigures(30, 1, 500, 7);
  ASSERT_EQ(figures.size(), 4u);
  EXPECT_EQ(figures[0].label + figures[0].value, "Total downloads500");
  EXPECT_EQ(figures[1].label + figures[1].value, "Last 30 days30");
  EXPECT_EQ(figures[2].label + figures[2].value, "Last 7 days7");
  EXPECT_EQ(figures[3].label + figures[3].value, "Today1");
}

class DownloadStatsTest : public ApiClientTest {
 protected:
  void show(std::int64_t id, double width) {
    // Aligning loosens the tester's 1200 width, so the inner width is what the section lays out
    // to.
    t.mount(Themed(AppTheme::dark(), ui::Align({.alignment = ui::Alignment::topLeft},
                                               ui::Sized({.width = width}, ui::make<DownloadStatsSection>(id)))));
  }
  // Alternates between running the event loop and pumping a frame, since an answer has to arrive
  // before a rebuild can show it. The inner condition is never true, so each turn runs to its own
  // limit; after 200 rounds it gives up and returns whether the condition holds.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      base::runUntil([] { return false; }, 5);
      t.pump(16);
    }
    return done();
  }
  ui::Tester t{{.size = {1200, 600}}};
};

TEST_F(DownloadStatsTest, ShownOnlyWithATotalAndLateAnswersForAnotherTitleAreDropped) {
  svc.on("GET", "/svc/api/content/1/download-stats").json({{"total", 0}});
  svc.on("GET", "/svc/api/content/2/download-stats")
      .json({{"total", 1}, {"month", 0}, {"week", 0}, {"today", 0}, {"daily", {{{"count", 0}}, {{"count", 1}}}}});
  // Held back so that this answer arrives only after another title is on show.
  auto& late = svc.on("GET", "/svc/api/content/3/download-stats").json({{"total", 99}}).hold();
  show(1, 800);
  // Waits for the request to go out first; without that, the section would be absent simply
  // because nothing had been asked.
  ASSERT_TRUE(pumpUntil([&] { return !svc.requests("GET", "/svc/api/content/1/download-stats").empty(); }));
  t.pump(100);
  EXPECT_FALSE(t.exists(ui::find::byKey(ui::Key("detail-download-stats"))));
  show(3, 800);
  // The request for title 3 must have reached the service before the switch to title 2, or there
  // would be no late answer to drop.
  ASSERT_TRUE(pumpUntil([&] { return late.held() == 1; }));
  show(2, 600);
  ASSERT_TRUE(pumpUntil([&] { return t.exists(ui::find::text("TODAY")); }));
  late.release();
  // The released answer has to be fully delivered before its absence on screen means anything.
  ASSERT_TRUE(exchangesEnd());
  t.pump(100);
  EXPECT_FALSE(t.exists(ui::find::text("99")));
  // Month, week and today are 0 and the total is 1, which makes three zeros.
  EXPECT_EQ(t.count(ui::find::text("0")), 3u);
  // Two columns below 680: "Today" sits under "Total downloads".
  EXPECT_GT(t.rect(ui::find::text("TODAY")).y, t.rect(ui::find::text("TOTAL DOWNLOADS")).y);
  // The cards print their labels in capitals, so this mixed-case text can only be the sparkline's
  // caption.
  EXPECT_TRUE(t.exists(ui::find::text("Last 30 days")));
}

}  // namespace
}  // namespace bl
