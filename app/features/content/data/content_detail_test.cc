// The title record's strict reading, its getters and the detail endpoints.
#include "features/content/data/content_detail.h"

#include "features/content/data/content_test_fixture.h"

namespace bl {
namespace {

using base::Json;

ContentDetail parsed(const Json& j) { return parseContentDetail(j); }

TEST(ContentDetailRecord, ReadsTheAnswerWithItsDefaultsAndRules) {
  const ContentDetail d = parsed(Json::parse(R"({
    "content_id": 42.9, "title": "Dune", "content_type": "SERIES", "is_anime": null,
    "release_date": "2019-07-12", "mean_rating": 8.0, "runtime_minutes": 155.6,
    "genres": ["Drama", {"name": "Sci-Fi"}, {"title": "War", "name": "x"}, {}, 7],
    "cast": [{"name": "A", "role": "actor", "person_id": 3}, {"name": "B", "role": "Director, Actor"},
             {"name": "C", "role": "voice"}, {"name": "D"}],
    "studios": [{"id": 1, "title": "Legendary"}, {"title": ""}],
    "imdb_rating": 0, "imdb_votes": 0, "rotten_tomatoes_rating": 0.5, "metacritic_rating": 87.9,
    "tmdb_rating": 7, "season_number": 0, "episode_count": 12.7})"));
  EXPECT_EQ(d.contentId, 42);
  EXPECT_EQ(d.typeLabel, "TV Show");
  EXPECT_EQ(d.contentType, "SERIES");
  EXPECT_EQ(d.year, 2019);
  EXPECT_EQ(d.ratingText, "8");
  EXPECT_EQ(d.runtimeMinutes, 155);
  EXPECT_EQ(d.genres, (std::vector<std::string>{"Drama", "Sci-Fi", "War", "", "7"}));
  ASSERT_EQ(d.actors.size(), 2u);
  EXPECT_EQ(d.actors[0].role, "Actor");
  EXPECT_EQ(d.actors[0].personId, 3);
  EXPECT_EQ(d.actors[1].name, "B");
  ASSERT_EQ(d.directors.size(), 1u);
  EXPECT_EQ(d.directors[0].name, "B");
  EXPECT_EQ(d.studios[0].initial(), "L");
  EXPECT_EQ(d.studios[1].initial(), "?");
  EXPECT_FALSE(d.imdbRating);
  EXPECT_EQ(d.imdbVotes, 0);
  EXPECT_FALSE(d.rottenTomatoesRating);
  EXPECT_EQ(d.metacriticRating, 87);
  EXPECT_EQ(d.tmdbRating, 7.0);
  EXPECT_EQ(d.seasonNumber, 0);
  EXPECT_EQ(d.episodeCount, 12);
  EXPECT_FALSE(d.isFilm());
}

TEST(ContentDetailRecord, SmallFieldsFollowTheirRules) {
  struct Case {
    Json in;
    int year;
    std::string rating, label, type;
  } cases[] = {
      {Json::object(), 0, "", "Movie", "MOVIE"},
      {{{"release_date", "2001"}, {"mean_rating", 7.25}}, 2001, "7.25", "Movie", "MOVIE"},
      {{{"release_date", "soon"}, {"content_type", "series"}}, 0, "", "Movie", "series"},
      {{{"release_date", ""}, {"is_anime", true}, {"content_type", "SERIES"}}, 0, "", "Anime", "SERIES"},
      {{{"is_anime", true}}, 0, "", "Anime", "MOVIE"},
  };
  for (const auto& c : cases) {
    const ContentDetail d = parsed(c.in);
    EXPECT_EQ(d.year, c.year) << c.in;
    EXPECT_EQ(d.ratingText, c.rating) << c.in;
    EXPECT_EQ(d.typeLabel, c.label) << c.in;
    EXPECT_EQ(d.contentType, c.type) << c.in;
  }
}

TEST(ContentDetailRecord, AValueOfAnotherTypeFailsTheWholeRead) {
  for (const char* bad : {R"({"mean_rating": "8.1"})", R"({"content_id": "42"})", R"({"genres": "Drama"})",
                          R"({"cast": [1]})", R"({"cast": [{"role": 3}]})", R"({"studios": [{"title": 5}]})",
                          R"({"genres": [{"name": 1}]})", R"({"title": 9})", R"([])"}) {
    EXPECT_THROW(parsed(Json::parse(bad)), base::JsonTypeError) << bad;
  }
}

TEST(ContentDetailRecord, TrailerIdComesFromTheVideoSiteForms) {
  const struct {
    const char* url;
    std::optional<std::string> id;
  } cases[] = {
      {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://youtube.com/watch?feature=share&t=3&v=a_b-c1234XY&x=1", "a_b-c1234XY"},
      {"https://www.youtube.com/embed/dQw4w9WgXcQ?autoplay=1", "dQw4w9WgXcQ"},
      {"https://youtu.be/dQw4w9WgXcQ", "dQw4w9WgXcQ"},
      {"https://youtu.be/dQw4w9WgXc", std::nullopt},
      {"https://youtubeXcom/watch?v=dQw4w9WgXcQ", std::nullopt},
      {"https://YOUTU.BE/dQw4w9WgXcQ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    ContentDetail d;
    d.trailerUrl = c.url;
    EXPECT_EQ(d.youTubeId(), c.id) << c.url;
  }
  EXPECT_FALSE(ContentDetail{}.youTubeId());
}

TEST(ContentDetailRecord, PicturesFallBackToTheImageHost) {
  ContentDetail d = parsed({{"content_id", 5}});
  EXPECT_TRUE(d.backdropUrl().ends_with("/backdrop/5.jpeg")) << d.backdropUrl();
  d.backdrop = "https://x/b.jpg";
  EXPECT_EQ(d.backdropUrl(), "https://x/b.jpg");
  EXPECT_TRUE(parseSimilarItem(Json::object()).posterUrl().ends_with("/poster/0.jpeg"));
}

TEST(SeasonButtons, ReadNestedListsAndTrimCaptions) {
  const auto buttons = parseSeasonButtons(Json::parse(R"({"items": [
      {"text": "  Season 1 ", "url": "https://t.me/chan?start=s1"},
      [{"label": "Season 2", "url": "http://www.telegram.me/c?start=a%20b&x=1"}, 4],
      "bare", {"name": "   "}]})"));
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].text, "Season 1");
  EXPECT_EQ(buttons[0].url, "https://telegram.dog/chan?start=s1");
  EXPECT_EQ(buttons[1].text, "Season 2");
  EXPECT_EQ(buttons[1].token(), "a b");
  EXPECT_TRUE(parseSeasonButtons(std::nullopt).empty());
  EXPECT_THROW(parseSeasonButtons(Json::parse(R"({"buttons": 3})")), base::JsonTypeError);
  EXPECT_THROW(parseSeasonButtons(Json::parse(R"([{"text": 3}])")), base::JsonTypeError);
}

TEST(SeasonButtons, TokenIsTheDecodedStartParameterOrNone) {
  const struct {
    const char* url;
    std::optional<std::string> token;
  } cases[] = {
      {"https://x/b?start=abc#frag", "abc"},   {"https://x/b?a=1&start=%D0%B0%D0%B1", "\xD0\xB0\xD0\xB1"},
      {"https://x/b?restart=1", std::nullopt}, {"https://x/b?start=%zz", std::nullopt},  // a bad escape
      {"https://x/b?start=%FF", std::nullopt},                                           // not UTF-8
      {"https://x/b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ((SeasonButton{.text = "S", .url = c.url}.token()), c.token) << c.url;
}

TEST(SeasonButtons, OnlyTelegramLinksAtTheStartAreRewritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://t.me/x?start=1", "https://telegram.dog/x?start=1"},
      {"http://www.t.me/x", "https://telegram.dog/x"},
      {"https://telegram.me/y/2", "https://telegram.dog/y/2"},
      {"HTTPS://t.me/x", "HTTPS://t.me/x"},
      {"https://T.ME/x", "https://T.ME/x"},
      {"see https://t.me/x", "see https://t.me/x"},
      {"https://t.mex/x", "https://t.mex/x"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(toRudevoziVor(in), out) << in;
}

class DetailEndpointsTest : public ContentDataTest {};

TEST_F(DetailEndpointsTest, AskTheTitlesPathsAndReadTheirAnswers) {
  svc.on("GET", "/svc/api/content/42").json({{"content_id", 42}, {"title", "Dune"}});
  svc.on("GET", "/svc/api/content/42/similar").json({{"similar", {{{"title", "Arrival"}, {"content_id", 7}}}}});
  svc.on("GET", "/svc/api/lists/content/42").json({{"listIds", {1, "2", "x", 3.7, nullptr, "4 "}}});
  svc.on("GET", "/svc/api/content/42/buttons").json(Json::array({{{"text", "S1"}}}));
  EXPECT_EQ(base::runUntil(fetchDetail(42)).title, "Dune");
  const auto similar = base::runUntil(fetchSimilar(42));
  ASSERT_EQ(similar.size(), 1u);
  EXPECT_EQ(similar[0].contentId, 7);
  EXPECT_EQ(svc.requests("GET", "/svc/api/content/42/similar").at(0).param("limit"), "12");
  EXPECT_EQ(base::runUntil(fetchListsContaining(42)), (std::set<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(base::runUntil(fetchSeasonButtons(42)).size(), 1u);
}

TEST_F(DetailEndpointsTest, AWronglyTypedOrRefusedAnswerFailsTheFetch) {
  svc.on("GET", "/svc/api/content/1").json({{"mean_rating", "8"}});
  svc.on("GET", "/svc/api/content/2").status(404).json({{"error", "gone"}});
  svc.on("GET", "/svc/api/content/3/similar").json(Json::array());
  svc.on("GET", "/svc/api/lists/content/3").json(Json::array({1}));
  EXPECT_THROW(base::runUntil(fetchDetail(1)), base::JsonTypeError);
  EXPECT_THROW(base::runUntil(fetchDetail(2)), ApiException);
  EXPECT_THROW(base::runUntil(fetchSimilar(3)), base::JsonTypeError);
  EXPECT_TRUE(base::runUntil(fetchListsContaining(3)).empty());
}

}  // namespace
}  // namespace bl
