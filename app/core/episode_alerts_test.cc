/*
 * Runs the poller against a fake host and a fake clock, so hours of polling pass at once and the
 * tests count queries, posts and pending timers instead of waiting. The fixture resets the
 * process-wide state, sets the host and presenter and creates the device id ahead of time, which
 * leaves the poll timer as the one to count. An answer is set on the host before a check or a
 * clock advance triggers the fetch that returns it.
 */
#include "core/episode_alerts.h"

#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/observe/signal.h"
#include "core/deep_links.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

class FakeHost : public AlertsHost {
 public:
  base::Task<base::Json> fetchAlerts(Query query) override {
    // The query is recorded before the failure, so a failed fetch still counts as an attempt.
    queries.push_back(std::move(query));
    if (failFetch) throw std::runtime_error("offline");
    co_return answer;
  }
  base::Task<> postShown(base::Json body) override {
    posts.push_back(std::move(body));
    co_return;
  }
  bool signedIn() override { return signed_; }
  base::Subscription onReturnToFront(std::function<void()> fn) override { return front.connect(std::move(fn)); }

  base::Json answer = base::Json::object();
  bool failFetch = false;
  bool signed_ = true;
  std::vector<Query> queries;
  std::vector<base::Json> posts;
  base::Signal<> front;
};

// Holds just the fields the parser requires; a path outside the two known prefixes makes it an
// entry to be skipped.
base::Json alert(int id, const char* path = "/content/42") {
  return {{"id", id}, {"contentId", 42}, {"heading", "New episode"}, {"path", path}};
}

class EpisodeAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset also clears the host and the presenter, so it has to come before both are set.
    EpisodeAlerts::resetForTest();
    EpisodeAlerts::setHost(&host);
    presenting = EpisodeAlerts::presenter.fill([this](const EpisodeAlert& a) { shown.push_back(a.id); });
    // The device id is made and written now, so only the poll timer is left armed.
    EpisodeAlerts::deviceId();
    AppStorage::prefs()->flushSync();
    clock->advance(1000);  // the store's write timer finds nothing left to do
  }
  void TearDown() override { EpisodeAlerts::resetForTest(); }
  void check() {
    auto t = EpisodeAlerts::check();
    ASSERT_TRUE(t.done());
  }
  base::ScopedFakeClock clock;
  test::TestFolders folders;  // after the clock: the store's timers go first
  FakeHost host;
  std::vector<std::int64_t> shown;
  base::Subscription presenting;
};

TEST_F(EpisodeAlertsTest, PollsEveryHourOrAtTheServicesIntervalFrom300Seconds) {
  auto t = EpisodeAlerts::start();
  ASSERT_EQ(host.queries.size(), 1u);
  // One millisecond short of the hour nothing happens; the next one fires the timer.
  clock->advance(3'599'999);
  EXPECT_EQ(host.queries.size(), 1u);
  clock->advance(1);
  EXPECT_EQ(host.queries.size(), 2u);

  // The third answer offers 299 and is refused, so the fourth poll comes an hour later and brings
  // 300. The fifth then follows after 300,000 milliseconds.
  host.answer = {{"alerts", base::Json::array()}, {"pollAfterSeconds", 299}};
  clock->advance(3'600'000);
  EXPECT_EQ(EpisodeAlerts::pollIntervalSeconds(), 3600);

  host.answer = {{"alerts", base::Json::array()}, {"pollAfterSeconds", 300}};
  clock->advance(3'600'000);
  ASSERT_EQ(host.queries.size(), 4u);
  clock->advance(300'000);
  EXPECT_EQ(host.queries.size(), 5u);

  // A later answer without the field keeps the last accepted interval.
  host.answer = {{"alerts", base::Json::array()}};
  clock->advance(300'000);
  EXPECT_EQ(host.queries.size(), 6u);
  EXPECT_EQ(EpisodeAlerts::pollIntervalSeconds(), 300);
  EXPECT_EQ(clock->pendingTimers(), 1u);  // one timer, re-armed after each poll
}

TEST_F(EpisodeAlertsTest, ShowsAlertsInOrderAndPostsTheirIdsOnce) {
  // The second entry is no object, the third lacks heading and path and the fourth has a foreign
  // path, so three of six remain. Their order survives and one post carries all the ids.
  host.answer = {{"alerts",
                  {alert(1),
                   "not an object",
                   {{"id", 2}, {"contentId", 42}},
                   alert(3, "/elsewhere/3"),
                   alert(4, "/svc/api/alerts/rate/9"),
                   alert(5)}}};
  check();
  EXPECT_EQ(shown, (std::vector<std::int64_t>{1, 4, 5}));
  ASSERT_EQ(host.posts.size(), 1u);
  EXPECT_EQ(host.posts[0], (base::Json{{"ids", {1, 4, 5}}}));

  const auto& q = host.queries[0];
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].first, "device");
  EXPECT_EQ(q[0].second.size(), 32u);
  EXPECT_EQ(q[1], (std::pair<std::string, std::string>{"platform", "linux"}));
  EXPECT_EQ(q[2], (std::pair<std::string, std::string>{"version", "2.5.0+2656"}));
  EXPECT_EQ(q[3],
            (std::pair<std::string, std::string>{"kinds", "new,manual,winback,series_left,mini_wrapped,pick,rate"}));
}

TEST_F(EpisodeAlertsTest, WithoutAPresenterNothingIsShownOrPosted) {
  // Dropping the subscription empties the presenter slot, and without shown ids no post is made.
  presenting.reset();
  host.answer = {{"alerts", {alert(1)}}};
  check();
  EXPECT_TRUE(host.posts.empty());
}

TEST_F(EpisodeAlertsTest, FailuresAndOddAnswersWaitForTheNextPoll) {
  host.answer = base::Json::array({alert(1)});  // a list, not an object
  check();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(clock->nextDueIn(), 3'600'000);

  host.failFetch = true;
  check();
  // The failed poll arms the timer too, replacing the one from the check before, hence a count of
  // one.
  EXPECT_EQ(clock->nextDueIn(), 3'600'000);
  EXPECT_EQ(clock->pendingTimers(), 1u);
}

TEST_F(EpisodeAlertsTest, SignedOutPollsNothingUntilTheNextReturnToFront) {
  // A signed-out start still attaches the listener but arms no timer, so the return to the front
  // is what triggers the first query. After stop neither the listener nor the clock causes
  // another.
  host.signed_ = false;
  auto t = EpisodeAlerts::start();
  EXPECT_TRUE(host.queries.empty());
  EXPECT_EQ(clock->pendingTimers(), 0u);
  host.signed_ = true;
  host.front.emit();
  EXPECT_EQ(host.queries.size(), 1u);
  EpisodeAlerts::stop();
  host.front.emit();
  clock->advance(3'600'000);
  EXPECT_EQ(host.queries.size(), 1u);
}

TEST_F(EpisodeAlertsTest, DeviceIdIsKeptAndAShortOneReplaced) {
  auto prefs = AppStorage::prefs();
  ASSERT_NE(prefs, nullptr);
  prefs->setString("bl:alerts:device:v1", "0123456789abcde");  // 15 characters
  EpisodeAlerts::resetForTest();                               // forget the id made for the other tests
  std::string id = EpisodeAlerts::deviceId();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(prefs->getString("bl:alerts:device:v1"), id);
  EXPECT_EQ(EpisodeAlerts::deviceId(), id);

  EpisodeAlerts::resetForTest();
  EXPECT_EQ(EpisodeAlerts::deviceId(), id);  // read back from the store
  // At 22 characters this passes the length check; a stored id need not be hexadecimal to be kept.
  prefs->setString("bl:alerts:device:v1", "a-kept-older-device-id");
  EpisodeAlerts::resetForTest();
  EXPECT_EQ(EpisodeAlerts::deviceId(), "a-kept-older-device-id");
}

TEST(EpisodeAlert, ReadsFieldsAndOpensTitles) {
  // The number given as body falls back to the empty text and the extra stop field is ignored,
  // while a required id given as text, further down, rejects the whole entry.
  auto a = EpisodeAlert::fromJson({{"id", 7},
                                   {"contentId", 42},
                                   {"heading", "S2 is here"},
                                   {"path", "/content/the-show-42"},
                                   {"body", 5},
                                   {"stop", {{"show", true}}}});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body, "");
  EXPECT_EQ(a->button, "Watch");
  EXPECT_FALSE(a->opensInBrowser());
  EXPECT_FALSE(EpisodeAlert::fromJson({{"id", "7"}, {"contentId", 42}, {"heading", "x"}, {"path", "/content/1"}}));

  std::optional<std::int64_t> opened;
  base::Subscription titles = DeepLinks::onTitle.fill([&](std::int64_t id, std::optional<WatchPlace>) { opened = id; });
  EpisodeAlerts::open(*a);
  EXPECT_EQ(opened, 42);
}

}  // namespace
}  // namespace bl
