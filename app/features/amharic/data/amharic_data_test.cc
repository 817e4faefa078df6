// The Amharic edition's catalogue and statistics against the fake service on
// the fake clock: the saved copy first, the refresh and the kept copy on failure;
// the device id, the event shapes and the sending every minute.
#include <memory>

#include "core/api/api_test_fixture.h"
#include "core/edition.h"
#include "core/install_tags.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/amharic/data/am_catalog.h"
#include "features/amharic/data/am_feed.h"
#include "features/amharic/data/am_promo.h"
#include "features/amharic/data/am_stats.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using nlohmann::json;

// Runs each test inside the edition with fresh singletons and its own folders. The catalogue, the
// statistics, the source tag and the storage are process-wide, so they are reset on both sides of
// a test to keep one from leaking into the next.
class AmharicDataTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    folders = std::make_unique<test::TestFolders>();
    AppStorage::resetForTest();
    AppSource::resetForTest();
    AmCatalog::resetForTest();
    AmStats::resetForTest();
    AppEdition::amharic = true;
  }
  void TearDown() override {
    AppEdition::amharic = false;
    // Requests under way end here, while the state and the folders they may touch still exist.
    settleExchanges();
    AmStats::resetForTest();
    AmCatalog::resetForTest();
    AppSource::resetForTest();
    AppStorage::resetForTest();
    // The folders go only after the storage that used them has been reset, the reverse of the
    // order in SetUp.
    folders.reset();
    ApiClientTest::TearDown();
  }
  // Moves the clock on and lets the exchanges it starts end.
  void advance(std::int64_t ms) {
    clock->advance(ms);
    settleExchanges();
  }

  base::ScopedFakeClock clock;
  std::unique_ptr<test::TestFolders> folders;
};

// The count in heard follows the whole story: 1 after the saved copy, 2 after the first answer,
// still 2 after the failed read, and 3 after the last answer.
TEST_F(AmharicDataTest, TheCatalogueAnswersFromItsSavedCopyThenRefreshesAndKeepsItOnFailure) {
  // Written before load, in the place where an earlier run would have left its copy. Title 7
  // carries a word that stateNamed does not know.
  AppStorage::prefs()->setString(AmCatalog::kKey, R"({"titles": [{"id": 101, "state": "full"}, {"id": 7, "state": "odd"}]})");
  // One id arrives as the string "102", and the catalogue is expected to file it under the number
  // 102.
  svc.on("GET", "/svc/api/am/catalog")
      .json({{"titles", {{{"id", 101}, {"state", "season"}}, {{"id", "102"}, {"state", "soon"}}}}})
      .then()
      .status(503);
  int heard = 0;
  auto listening = AmCatalog::instance().changes().listen([&] { ++heard; });
  // The checks that follow come before the loop is run, so they rely on load applying the saved
  // copy before its first wait.
  auto loading = AmCatalog::instance().load();
  // The saved copy answers before the service does; an unknown state is left out.
  EXPECT_EQ(AmCatalog::instance().stateOf(101), AmState::full);
  EXPECT_EQ(AmCatalog::instance().stateOf(7), AmState::none);
  EXPECT_EQ(heard, 1);
  base::runUntil(loading);
  EXPECT_EQ(AmCatalog::instance().stateOf(101), AmState::season);
  EXPECT_EQ(AmCatalog::instance().stateOf(102), AmState::soon);
  EXPECT_EQ(heard, 2);
  // The saved copy written above had no "soon", so finding it shows that the service's answer was
  // stored.
  EXPECT_NE(AppStorage::prefs()->getString(AmCatalog::kKey)->find("soon"), std::string::npos);

  // 30 minutes on: the service fails and the copy stays.
  advance(AmCatalog::kRefreshMs);
  // At least 2 rather than exactly 2, which leaves room for further tries of the failing read.
  EXPECT_GE(svc.requests("GET", "/svc/api/am/catalog").size(), 2u);
  EXPECT_EQ(AmCatalog::instance().stateOf(102), AmState::soon);
  EXPECT_EQ(heard, 2);
  svc.on("GET", "/svc/api/am/catalog").json({{"titles", {{{"id", 103}, {"state", "partial"}}}}});
  advance(AmCatalog::kRefreshMs);
  EXPECT_EQ(AmCatalog::instance().stateOf(103), AmState::partial);
  // A new answer replaces the map as a whole, so 101, which it lacks, falls back to none.
  EXPECT_EQ(AmCatalog::instance().stateOf(101), AmState::none);
  EXPECT_EQ(heard, 3);
}

// Follows one queue through a failed send and a good one: 5 events are kept, a sixth joins them,
// and all 6 go out in one body.
TEST_F(AmharicDataTest, StatisticsQueueTheirEventsAndSendThemEveryMinute) {
  svc.on("POST", "/svc/api/am/stats").status(503).then().json({{"ok", true}});
  AmStats::start();
  // The second call must change nothing: the expected list below holds a single open event.
  AmStats::start();
  // begin runs in the background and sets the device id before it queues the open event, so a
  // filled queue means the id can be read.
  ASSERT_TRUE(base::runUntil([] { return !AmStats::queued().empty(); }));
  const std::string id = AmStats::deviceId();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(AppStorage::prefs()->getString(AmStats::kDeviceKey), id);

  AmStats::play(101, "amh", 3, 1);
  AmStats::beat(101, "amh", 3, 1, 60);
  AmStats::rowTap("am-new", 102);
  AmStats::search(" x ", 0);  // too short to count
  // Between the spaces are two letters, so the trimmed query just meets the minimum of 2
  // characters.
  AmStats::search("  ማር  ", 2);
  const json expected = {{{"t", "open"}},
                         {{"t", "play"}, {"c", 101}, {"s", 1}, {"e", 3}, {"a", "amh"}},
                         {{"t", "beat"}, {"c", 101}, {"s", 1}, {"e", 3}, {"a", "amh"}, {"n", 60}},
                         {{"t", "row"}, {"r", "am-new"}, {"c", 102}},
                         {{"t", "search"}, {"q", "ማር"}, {"n", 2}}};
  EXPECT_EQ(json(AmStats::queued()), expected);
  // Queueing alone posts nothing; the clock has not moved a minute yet.
  EXPECT_TRUE(svc.requests("POST", "/svc/api/am/stats").empty());

  // The first minute's send fails: the events wait for the next one.
  advance(AmStats::kSendMs);
  ASSERT_EQ(svc.requests("POST", "/svc/api/am/stats").size(), 1u);
  EXPECT_EQ(AmStats::queued().size(), 5u);
  AmStats::play(202, "eng", std::nullopt, std::nullopt);
  advance(AmStats::kSendMs);
  const auto sent = svc.requests("POST", "/svc/api/am/stats");
  ASSERT_EQ(sent.size(), 2u);
  const json body = sent[1].json();
  EXPECT_EQ(body["device"], id);
  ASSERT_EQ(body["events"].size(), 6u);
  // The event added after the failure comes last, and its missing season and episode arrive as
  // null.
  EXPECT_EQ(body["events"][5], (json{{"t", "play"}, {"c", 202}, {"s", nullptr}, {"e", nullptr}, {"a", "eng"}}));
  EXPECT_TRUE(AmStats::queued().empty());
  // Nothing queued: nothing sent.
  advance(AmStats::kSendMs);
  EXPECT_EQ(svc.requests("POST", "/svc/api/am/stats").size(), 2u);
}

TEST_F(AmharicDataTest, OutsideTheEditionNothingStartsOrQueues) {
  AppEdition::amharic = false;
  // Fails isDeviceId by its length, 15 characters instead of 32.
  AppStorage::prefs()->setString(AmStats::kDeviceKey, "not-a-device-id");
  AmStats::start();
  AmStats::rowTap("r", 1);
  settleExchanges();
  EXPECT_TRUE(AmStats::queued().empty());
  EXPECT_TRUE(AmStats::deviceId().empty());
  // In the edition a stored id that is not one is made again.
  AppEdition::amharic = true;
  AmStats::resetForTest();
  AmStats::start();
  ASSERT_TRUE(base::runUntil([] { return !AmStats::deviceId().empty(); }));
  EXPECT_NE(AmStats::deviceId(), "not-a-device-id");
  EXPECT_EQ(AmStats::deviceId().size(), 32u);
}

// Each malformed piece sits beside a good one, so the counts show that only the bad piece is
// dropped.
TEST_F(AmharicDataTest, TheLineUpsKeepRowsWithTitlesAndThePromotionNeverFails) {
  const AmFeed feed = AmFeed::fromJson(base::parseJsonOrThrow(R"({"tabs": {
      "all": {"hero": [{"content_id": 1, "title": "A"}, {"title": "no id"}],
              "rows": [{"id": "am-new", "title": "New", "style": "top10", "items": [{"content_id": 2, "title": "B"}]},
                       {"id": "", "title": "No id", "items": [{"content_id": 3, "title": "C"}]},
                       {"id": "am-empty", "title": "Empty", "items": []}, 7]},
      "movie": "not a tab"}})"));
  EXPECT_EQ(feed.tab("all").hero.size(), 1u);
  // Of four entries one is left: the others have an empty id, no titles, or are the bare number 7.
  ASSERT_EQ(feed.tab("all").rows.size(), 1u);
  EXPECT_EQ(feed.tab("all").rows[0].style, "top10");
  // The key exists with a string as its value, so this is an empty tab and "all" does not step in.
  EXPECT_TRUE(feed.tab("movie").rows.empty());
  EXPECT_EQ(feed.tab("anime").rows.size(), 1u);  // a tab the feed lacks shows "all"

  // Three answers in turn: 7 days, a failure, and -2, which fetchAmPromoDays raises to 0.
  svc.on("GET", "/svc/api/am/promo").json({{"days", 7}}).then().status(503).then().json({{"days", -2}});
  EXPECT_EQ(base::runUntil(fetchAmPromoDays("d")), 7);
  EXPECT_EQ(svc.requests("GET", "/svc/api/am/promo")[0].param("device"), "d");
  EXPECT_EQ(base::runUntil(fetchAmPromoDays("d")), 0);
  EXPECT_EQ(base::runUntil(fetchAmPromoDays("d")), 0);
}

}  // namespace
}  // namespace bl
