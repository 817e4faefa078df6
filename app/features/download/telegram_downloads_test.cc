/*
 * Checks the Telegram history calls against a fake service: the requests they send, how strictly
 * answers are read and which failures reach the caller. Each test scripts replies on svc, runs a
 * coroutine to its end and looks at the result or the recorded requests. The signed-in viewer is
 * shared through AuthService, so tests begin signed out and call signIn() when they need a viewer.
 */
#include "features/download/telegram_downloads.h"

#include "core/api/api_exception.h"
#include "features/auth/auth_service.h"
#include "features/download/download_test_fixture.h"

namespace bl::test {
namespace {

constexpr const char* kPath = "/svc/api/me/telegram-downloads";

class TelegramHistory : public ApiClientTest {
 protected:
  // The viewer lives in a singleton that outlasts the fixture; without this reset a later test
  // would start signed in and its taps would be sent.
  void TearDown() override {
    AuthService::instance().setUser(nullptr);
    ApiClientTest::TearDown();
  }
  static void signIn() { AuthService::instance().setUser(std::make_shared<const AuthUser>(AuthUser{.id = "A"})); }
  // Holds just the four keys that fromJson requires, so a test can erase one or add an optional
  // one.
  static nlohmann::json entry(std::int64_t id) {
    return {{"id", id}, {"contentId", 42}, {"link", "https://t.me/c/1/2"}, {"tappedAt", "2026-12-01T10:00:00Z"}};
  }
  std::vector<fake::RecordedRequest> posts() const { return svc.requests("POST", kPath); }
};

TEST_F(TelegramHistory, APageIsAskedAfreshWithItsOffsetAndReadsTotalAndMoreStrictly) {
  auto e = entry(7);
  e["quality"] = "1080p";
  svc.on("GET", kPath).json({{"items", {e}}, {"hasMore", "true"}});
  // The second round asks for the same page again; a cached answer would leave just one recorded
  // GET.
  for (int round = 0; round < 2; ++round) {
    TelegramDownloadPage page = base::runUntil(TelegramDownloads::list({.offset = 50}));
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].id, 7);
    EXPECT_EQ(page.items[0].quality, "1080p");
    // 2026-12-01 is day 20,788 since the epoch, or 1,796,083,200 seconds; ten hours add 36,000,
    // and the sum is given in milliseconds.
    EXPECT_EQ(page.items[0].tappedAtMs, 1796119200000);
    EXPECT_EQ(page.total, 1) << "without a total the page's own count";
    EXPECT_FALSE(page.hasMore) << "only the value true means more";
  }
  auto gets = svc.requests("GET", kPath);
  ASSERT_EQ(gets.size(), 2u) << "never answered from the cache";
  EXPECT_EQ(gets[0].query, "offset=50&limit=50");
}

TEST_F(TelegramHistory, ABrokenEntryOrAMissingListFailsTheWholePage) {
  auto noLink = entry(1);
  noLink.erase("link");
  auto badTitle = entry(2);
  badTitle["title"] = 5;
  // The first answer pairs a sound entry with one that lacks its link, so it shows that the good
  // entry is not returned alone.
  for (const nlohmann::json& answer :
       {nlohmann::json{{"items", {entry(3), noLink}}}, nlohmann::json{{"items", {badTitle}}},
        nlohmann::json{{"total", 0}}, nlohmann::json::array()}) {
    svc.on("GET", kPath).json(answer);
    EXPECT_THROW(base::runUntil(TelegramDownloads::list()), std::exception) << answer.dump();
  }
}

TEST_F(TelegramHistory, ATapIsSentOnlyWhenSignedInWithItsPresentKeys) {
  svc.on("POST", kPath).json({{"ok", true}});
  base::runUntil(TelegramDownloads::record({.contentId = 42, .fileId = 9}, "https://t.me/c/1/2"));
  EXPECT_TRUE(posts().empty()) << "signed out: nothing is sent";

  signIn();
  // The empty quality must vanish from the body, while the empty seasonLabel of the next tap must
  // stay.
  base::runUntil(TelegramDownloads::record({.contentId = 42, .fileId = 9, .fileName = "A.mkv", .quality = ""},
                                           "https://t.me/c/1/2"));
  base::runUntil(TelegramDownloads::record({.contentId = 42, .seasonLabel = ""}, "https://t.me/c/1/3"));
  ASSERT_EQ(posts().size(), 2u);
  EXPECT_EQ(posts()[0].body, R"({"contentId":42,"link":"https://t.me/c/1/2","fileId":9,"fileName":"A.mkv"})");
  EXPECT_EQ(posts()[1].body, R"({"contentId":42,"link":"https://t.me/c/1/3","seasonLabel":""})");

  // A 500 for a signed-in viewer reaches the post itself, so this covers the swallowed failure and
  // not the early return.
  svc.on("POST", kPath).status(500);
  EXPECT_NO_THROW(base::runUntil(TelegramDownloads::record({.contentId = 42}, "https://t.me/c/1/4")));
}

TEST_F(TelegramHistory, RemovingAnEntryTheServiceLostIsDoneAndOtherFailuresPassOn) {
  svc.on("DELETE", std::string(kPath) + "/7").status(404).json({{"message", "gone"}});
  EXPECT_NO_THROW(base::runUntil(TelegramDownloads::remove(7)));
  svc.on("DELETE", std::string(kPath) + "/8").status(403).json({{"message", "no"}});
  EXPECT_THROW(base::runUntil(TelegramDownloads::remove(8)), ApiException);
}

TEST_F(TelegramHistory, ClearingAnswersTheRemovedCountOrZero) {
  // Three replies are queued, one per call: a count, an answer that is not an object and an object
  // without the count.
  svc.on("DELETE", kPath).json({{"removed", 12}}).then().json(nlohmann::json::array()).then().json({{"x", 1}});
  EXPECT_EQ(base::runUntil(TelegramDownloads::clear()), 12);
  EXPECT_EQ(base::runUntil(TelegramDownloads::clear()), 0);
  EXPECT_EQ(base::runUntil(TelegramDownloads::clear()), 0);
}

}  // namespace
}  // namespace bl::test
