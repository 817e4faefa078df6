/*
 * Checks both vocabularies against a fake service: shared fetches, retries after failures, and
 * which empty answers are kept. The stores outlive a single test, so the fixture clears them
 * before and after each one. Request counts show whether a load reached the service or was
 * answered from memory.
 */
#include "features/browse/data/browse_vocabulary.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"

namespace bl {
namespace {

class Vocabulary : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    GenreVocabulary::resetForTest();
    BrowseVocabulary::resetForTest();
  }
  void TearDown() override {
    GenreVocabulary::resetForTest();
    BrowseVocabulary::resetForTest();
    ApiClientTest::TearDown();
  }
  // The number of GET requests the fake service received for this path.
  std::size_t asked(const char* path) { return svc.requests("GET", path).size(); }
};

// Both answers are held back until all four loads have been made, so the second load of each pair
// has to join the first one's fetch.
TEST_F(Vocabulary, CallersWhileAFetchRunsShareIt) {
  auto& genres = svc.on("GET", "/svc/api/home/genres")
                     .json({{"genres", {{{"id", 3}, {"title", "Drama"}}, {{"id", "7"}, {"title", "War"}}}}})
                     .hold();
  // Only France has a usable title. The entries with an empty or a missing title must be gone
  // before _fetch copies the list, as it filters nothing itself.
  auto& countries = svc.on("GET", "/svc/api/content/browse/countries")
                        .json({{"items", {{{"title", "France"}, {"count", 4}}, {{"title", ""}}, {{"count", 2}}}}})
                        .hold();
  EXPECT_TRUE(GenreVocabulary::titles().empty());
  EXPECT_TRUE(BrowseVocabulary::of("countries").empty());
  auto a = GenreVocabulary::load();
  auto b = GenreVocabulary::loadGenres();
  auto c = BrowseVocabulary::load("countries");
  auto d = BrowseVocabulary::load("countries");
  // Waiting for one held request on each route makes sure the fetches are under way before they
  // are released.
  ASSERT_TRUE(base::runUntil([&] { return genres.held() == 1 && countries.held() == 1; }, 5000));
  genres.release();
  countries.release();
  EXPECT_EQ(base::runUntil(a), (std::vector<std::string>{"Drama", "War"}));
  EXPECT_EQ(base::runUntil(b).size(), 2u);
  const std::vector<BrowseVocabEntry> france{{"France", 4}};
  EXPECT_EQ(base::runUntil(c), france);
  EXPECT_EQ(base::runUntil(d), france);
  EXPECT_EQ(asked("/svc/api/home/genres"), 1u);
  EXPECT_EQ(asked("/svc/api/content/browse/countries"), 1u);
  EXPECT_EQ(GenreVocabulary::titles(), (std::vector<std::string>{"Drama", "War"}));
  EXPECT_EQ(BrowseVocabulary::of("countries"), france);
}

TEST_F(Vocabulary, FailuresAnswerEmptyAndAskAgain) {
  // The list stands under "items" here and under "genres" in the test above; both are expected to
  // be read.
  svc.on("GET", "/svc/api/home/genres").status(404).then().json({{"items", {{{"id", 1}, {"title", "Drama"}}}}});
  svc.on("GET", "/svc/api/content/browse/audio")
      .json({{"items", {{{"title", 5}}}}})
      .then()
      .json({{"items", {{{"title", "English"}}}}});
  EXPECT_TRUE(base::runUntil(GenreVocabulary::load()).empty());
  EXPECT_TRUE(GenreVocabulary::titles().empty());
  EXPECT_EQ(base::runUntil(GenreVocabulary::load()), std::vector<std::string>{"Drama"});
  // A title of another type fails the whole fetch.
  EXPECT_TRUE(base::runUntil(BrowseVocabulary::load("audio")).empty());
  // The first answer was delivered successfully and failed only on reading, so the client's cache
  // is emptied to let the second load reach the service.
  api().clearCache();
  EXPECT_EQ(base::runUntil(BrowseVocabulary::load("audio")), (std::vector<BrowseVocabEntry>{{"English", 0}}));
  EXPECT_EQ(asked("/svc/api/home/genres"), 2u);
  EXPECT_EQ(asked("/svc/api/content/browse/audio"), 2u);
}

TEST_F(Vocabulary, AnEmptyAnswerIsKeptForGenresOnly) {
  svc.on("GET", "/svc/api/home/genres").json({{"genres", nlohmann::json::array()}});
  svc.on("GET", "/svc/api/content/browse/languages").json({{"items", nlohmann::json::array()}});
  EXPECT_TRUE(base::runUntil(GenreVocabulary::loadGenres()).empty());
  // With the client's cache emptied, a count of one request can only come from the store keeping
  // the empty list.
  api().clearCache();
  EXPECT_TRUE(base::runUntil(GenreVocabulary::loadGenres()).empty());
  EXPECT_EQ(asked("/svc/api/home/genres"), 1u);
  EXPECT_TRUE(base::runUntil(BrowseVocabulary::load("languages")).empty());
  api().clearCache();
  EXPECT_TRUE(base::runUntil(BrowseVocabulary::load("languages")).empty());
  EXPECT_EQ(asked("/svc/api/content/browse/languages"), 2u);
}

}  // namespace
}  // namespace bl
