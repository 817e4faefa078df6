// Recent searches on the device, the adult-search rule and the popular terms
// against the fake service.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/storage/app_storage.h"
#include "features/home/data/home_test_fixture.h"
#include "features/search/data/adult_search.h"
#include "features/search/data/popular_searches.h"
#include "features/search/data/search_history.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;
using Texts = std::vector<std::string>;

// The history is one object for the whole process, so each test drops it on both sides: entries,
// private marks and the finished first reading of one test would otherwise reach the next.
class SearchHistoryTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    // Comes after the base set-up, so the next instance() meets the storage that set-up has made
    // ready, with its first reading still to come.
    SearchHistory::resetForTest();
  }
  void TearDown() override {
    SearchHistory::resetForTest();
    HomeDataTest::TearDown();
  }
  static SearchHistory& history() { return SearchHistory::instance(); }
  // Takes the task by value to keep it alive until it is done. ASSERT_TRUE returns from this
  // helper alone, so after a timeout the test is marked failed but goes on with its next line.
  static void run(base::Task<> t) {
    ASSERT_TRUE(base::runUntil([&] { return t.done(); }, 5000));
  }
  // No value means the key is absent, which the tests tell apart from an empty stored list.
  static std::optional<Texts> stored() { return AppStorage::prefs()->getStringList(SearchHistory::kKey); }
  static void store(const Texts& list) { AppStorage::prefs()->setStringList(SearchHistory::kKey, list); }
};

TEST_F(SearchHistoryTest, KeepsTenNewestFirstFoldingCaseAndRefusingBlanksAdultAndPrivateSearches) {
  run(history().record("dune"));
  // Trimming and case folding make this equal to "dune", so it takes that entry's place and the
  // list still holds one.
  run(history().record("  Dune "));
  EXPECT_EQ(history().entries(), (Texts{"Dune"})) << "the newest form replaces the older one";
  // With "Dune" already there, q10 is the eleventh text: "Dune" falls off the end and q1 becomes
  // the oldest.
  for (int i = 1; i <= 10; ++i) run(history().record("q" + std::to_string(i)));
  ASSERT_EQ(history().entries().size(), 10u);
  EXPECT_EQ(history().entries().front(), "q10");
  EXPECT_EQ(history().entries().back(), "q1") << "the eleventh search dropped the oldest";
  EXPECT_EQ(stored(), history().entries());

  const Texts before = history().entries();
  // The first is blank once trimmed. The others are made up wholly of words the adult rule knows,
  // and "18 + movies" is caught because "18 +" is read as "18+".
  for (const char* refused : {"   ", "xxx movies", "18 + movies", "hot korean sex movie"})
    run(history().record(refused));
  EXPECT_EQ(history().entries(), before);

  // "education" is outside the rule's words, so an adult word beside it is not enough to refuse
  // the search.
  run(history().record("sex education"));
  EXPECT_EQ(history().entries().front(), "sex education");

  // The mark is made on a text that was not in the list and still refuses it in another case, so
  // the front stays "sex education".
  run(history().markPrivate("some query"));
  run(history().record("Some Query"));
  EXPECT_NE(history().entries().front(), "Some Query") << "a private search is refused for the run";

  // Removal folds case too. Recording "sex education" had pushed out q1, so q10 down to q2 are
  // left.
  run(history().remove("SEX EDUCATION"));
  EXPECT_EQ(history().entries().front(), "q10");
  EXPECT_EQ(stored(), history().entries());
}

TEST_F(SearchHistoryTest, TheFirstLoadTidiesAndCleansAStoredAdultEntryFromTheDevice) {
  store({" Dune", "dune", "", "xxx movies", "Arrival"});
  int notices = 0;
  auto sub = history().listen([&] { ++notices; });
  // Both loads start before either is waited for; the single notice shows that they share one
  // reading.
  auto a = history().load();
  auto b = history().load();
  run(std::move(a));
  run(std::move(b));
  EXPECT_EQ(history().entries(), (Texts{"Dune", "Arrival"}));
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(stored(), (Texts{"Dune", "Arrival"})) << "the adult entry left the device at once";

  // Merely untidy lists wait for the next save.
  SearchHistory::resetForTest();
  // The second entry is a duplicate but not adult, so the tidy list lives in memory while the
  // device keeps both.
  store({"Dune", "DUNE"});
  run(SearchHistory::instance().load());
  EXPECT_EQ(SearchHistory::instance().entries(), (Texts{"Dune"}));
  EXPECT_EQ(stored(), (Texts{"Dune", "DUNE"}));

  // Only adult entries: the key goes.
  SearchHistory::resetForTest();
  store({"porn"});
  run(SearchHistory::instance().load());
  EXPECT_TRUE(SearchHistory::instance().entries().empty());
  EXPECT_FALSE(stored());
}

TEST_F(SearchHistoryTest, ClearingBeforeTheFirstLoadKeepsTheStoredListFromComingBack) {
  store({"Dune", "Arrival"});
  // Cleared while the stored list is still unread: the load that follows must not bring the old
  // entries back, nor may the next record save them again.
  run(history().clear());
  run(history().load());
  EXPECT_TRUE(history().entries().empty());
  EXPECT_FALSE(stored());
  run(history().record("Heat"));
  EXPECT_EQ(stored(), (Texts{"Heat"}));
}

// A text is adult when it has one to six words, all of them known to the rule and at least one
// adult. So "movie" fails for want of an adult word, "sex and the city" for its unknown words, and
// seven times "sex" for its length, while six times passes.
TEST(AdultSearch, OneToSixWordsOfTheTwoSetsWithAnAdultOne) {
  const struct {
    const char* text;
    bool adult;
  } cases[] = {
      {"hot korean sex movie", true},
      {"sex and the city", false},
      {"sex education", false},
      {"XXX Movies", true},
      {"18 + movies", true},
      {"movies + 18", true},
      {"--porn--", true},
      {"x-rated film", true},
      {"ወሲብ ፊልም", true},
      {"movie", false},
      {"", false},
      {"sex sex sex sex sex sex sex", false},
      {"sex sex sex sex sex sex", true},
      {"dune", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAdultSearch(c.text), c.adult) << c.text;
  EXPECT_EQ(adultSearchWords("Hot, 18 +  (Korean)!"), (Texts{"hot", "18+", "korean"}));
}

class PopularSearchesTest : public HomeDataTest {};

// A term may be a bare string or sit under one of several names, and a null name is passed over
// for the next. Stray numbers and blanks in the list are dropped, but a number where a term's text
// belongs fails the call. Order, repeats and spaces are kept.
TEST_F(PopularSearchesTest, ReadsEveryShapeTheServiceMaySendAndFailsOnTheRest) {
  const struct {
    Json answer;
    std::optional<Texts> terms;  // none: the call fails
  } cases[] = {
      {Json::array({"a", {{"term", "b"}}, {{"q", "c"}}, 7, ""}), Texts{"a", "b", "c"}},
      {{{"terms", nullptr}, {"items", {"x"}}}, Texts{"x"}},
      {{{"popular", {{{"query", nullptr}, {"title", " t "}}}}}, Texts{" t "}},
      {{{"results", {"b", "a", "b"}}}, Texts{"b", "a", "b"}},
      {{{"other", {"x"}}}, Texts{}},
      {{{"terms", "dune"}}, std::nullopt},
      {{{"terms", {{{"term", 5}}}}}, std::nullopt},
      {"dune", std::nullopt},
  };
  for (const auto& c : cases) {
    // Starts the round with no requests on record, so the count of one below belongs to this call.
    svc.reset();
    svc.on("GET", "/svc/api/search/popular").json(c.answer);
    ApiClient::resetForTest();
    auto call = fetchPopularSearches();
    ASSERT_TRUE(base::runUntil([&] { return call.done(); }, 5000));
    if (c.terms) {
      EXPECT_EQ(call.result(), *c.terms) << c.answer.dump();
    } else {
      EXPECT_THROW(call.result(), std::exception) << c.answer.dump();
    }
    ASSERT_EQ(svc.requests("GET", "/svc/api/search/popular").size(), 1u);
    EXPECT_EQ(svc.requests("GET", "/svc/api/search/popular")[0].param("limit"), "8");
  }
  // An error status must reach the caller as an ApiException; the panel, not the fetch, turns a
  // failure into an empty list.
  svc.reset();
  svc.on("GET", "/svc/api/search/popular").status(404);
  ApiClient::resetForTest();
  auto failed = fetchPopularSearches();
  ASSERT_TRUE(base::runUntil([&] { return failed.done(); }, 5000));
  EXPECT_THROW(failed.result(), ApiException);
}

}  // namespace
}  // namespace bl
