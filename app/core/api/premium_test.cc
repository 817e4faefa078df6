// Membership, premium stream catalogue, stream sessions and HLS links.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/api/hls_links.h"
#include "core/api/iso_time.h"
#include "core/api/premium_status.h"
#include "core/api/premium_stream_api.h"
#include "core/api/stream_api.h"
#include "core/app_lifecycle.h"

namespace bl {
namespace {

using base::Json;

// The status and the early-claim slots are static and outlive a test, so both are emptied before
// and after it; without that, a claim left pending by one test could be taken over, or closed with
// an extra request, in the next. The base fixture is set up first and torn down last.
class PremiumTest : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    PremiumStatus::resetForTest();
    StreamApi::resetForTest();
  }
  void TearDown() override {
    PremiumStatus::resetForTest();
    StreamApi::resetForTest();
    ApiClientTest::TearDown();
  }
  static PremiumStatus& status() { return PremiumStatus::instance(); }
  std::vector<Json> bodies(const char* path) {
    std::vector<Json> out;
    for (const auto& r : svc.requests("POST", path)) out.push_back(base::parseJsonOrThrow(r.body));
    return out;
  }
};

// ---- stream sessions

TEST_F(PremiumTest, AnEarlyClaimForAnotherFileIsClosedAsAbandoned) {
  // The first claim answer is held back and the second goes out at once, which lets the claim for
  // B overtake the one for A.
  auto& early = svc.on("POST", "/svc/api/premium/stream/claim")
                    .json({{"url", "u-a"}, {"sessionToken", "tok-a"}})
                    .hold()
                    .then()
                    .json({{"url", "u-b"}, {"sessionToken", "tok-b"}});
  svc.on("POST", "/svc/api/premium/stream/close").json(Json::object());
  StreamApi::prewarm({.channelId = 1, .messageId = 10, .sizeBytes = 5, .title = "A"});
  ASSERT_TRUE(base::runUntil([&] { return early.held() == 1; }, 5000));
  // The pending record has the key "1:10" and this file is "2:20", so claim hands the record to
  // release in the background and posts a claim of its own.
  auto claim = StreamApi::claim({.channelId = 2, .contentId = 77, .messageId = 20, .sizeBytes = 6, .title = "B"});
  StreamSession b = base::runUntil(claim);
  EXPECT_EQ(b.sessionToken, "tok-b");
  EXPECT_TRUE(bodies("/svc/api/premium/stream/close").empty());  // A has not answered yet
  // A's answer lets settle store the session and set done; release, which was waiting on done,
  // then posts the close.
  early.release();
  ASSERT_TRUE(reached("POST", "/svc/api/premium/stream/close", 1));
  base::drainLoop();
  auto claims = bodies("/svc/api/premium/stream/claim");
  ASSERT_EQ(claims.size(), 2u);
  EXPECT_EQ(claims[0].dump(), R"({"channelId":1,"messageId":10,"title":"A","sizeBytes":5})");
  EXPECT_EQ(claims[1].dump(), R"({"channelId":2,"messageId":20,"contentId":77,"title":"B","sizeBytes":6})");
  EXPECT_EQ(bodies("/svc/api/premium/stream/close"),
            std::vector<Json>({Json{{"sessionToken", "tok-a"}, {"reason", "abandoned"}}}));
}

TEST_F(PremiumTest, APlayerTakesTheEarlyClaimOfItsFileAndADropAfterwardsClosesOnlyWhatIsUnsettled) {
  svc.on("POST", "/svc/api/premium/stream/claim").status(403).json({{"error", "no"}});
  StreamApi::prewarm({.channelId = 1, .messageId = 10});
  // The key "1:10" matches, so claim waits on the early record and posts nothing itself; the 403
  // stored in that record is rethrown to the player.
  auto claim = StreamApi::claim({.channelId = 1, .messageId = 10});
  EXPECT_THROW(base::runUntil(claim), ApiException);  // the early claim's own failure
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/claim").size(), 1u);

  // Taken while still in flight, then dropped: closed once it answers.
  svc.clearRequests();
  auto& held = svc.on("POST", "/svc/api/premium/stream/claim").json({{"sessionToken", "t"}}).hold();
  svc.on("POST", "/svc/api/premium/stream/close").json(Json::object());
  StreamApi::prewarm({.channelId = 1, .messageId = 11});
  auto taken = StreamApi::claim({.channelId = 1, .messageId = 11});
  // The drop must come before the answer: settled is still false, so dropPrewarm treats the taken
  // record as its own to close and waits for it.
  auto dropping = StreamApi::dropPrewarm();
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  held.release();
  base::runUntil(dropping);
  EXPECT_EQ(base::runUntil(taken).sessionToken, "t");
  EXPECT_EQ(bodies("/svc/api/premium/stream/close"),
            std::vector<Json>({Json{{"sessionToken", "t"}, {"reason", "abandoned"}}}));

  // Settled and taken: the player owns it; dropping closes nothing.
  svc.clearRequests();
  held.release();
  StreamApi::prewarm({.channelId = 1, .messageId = 12});
  auto again = StreamApi::claim({.channelId = 1, .messageId = 12});
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  held.release();
  base::runUntil(again);
  // By now settled is true, so dropPrewarm forgets the taken record without calling release.
  base::runUntil(StreamApi::dropPrewarm());
  EXPECT_TRUE(svc.requests("POST", "/svc/api/premium/stream/close").empty());
}

TEST_F(PremiumTest, SessionsRenewAMinuteBeforeTheyExpire) {
  // A frozen clock makes fromJson and renewInMs read the same time as now, so the differences come
  // out exact.
  base::ScopedFakeClock clock;
  const std::int64_t now = clock->wallMs();
  auto iso = [](std::int64_t ms) {
    // The division drops the milliseconds, so the exact results below hold only while the fake
    // clock starts on a whole second.
    GDateTime* t = g_date_time_new_from_unix_utc(ms / 1000);
    gchar* s = g_date_time_format_iso8601(t);
    std::string out = s;
    g_free(s);
    g_date_time_unref(t);
    return out;
  };
  struct Case {
    Json answer;
    std::int64_t renewInMs;
  };
  // Without a readable expiry it is taken as 300 s ahead, and 300 - 60 gives 240 s. At 60 s ahead
  // the difference is 0, which is not negative and means renew now; at 59 s it is -1 s and the 20
  // s fallback applies.
  const Case cases[] = {
      {Json::object(), 240'000},
      {Json{{"expiresAt", "soon"}}, 240'000},
      {Json{{"expiresAt", iso(now + 600'000)}}, 540'000},
      {Json{{"expiresAt", iso(now + 60'000)}}, 0},
      {Json{{"expiresAt", iso(now + 59'000)}}, 20'000},
      {Json{{"expiresAt", iso(now + 30'000)}}, 20'000},
  };
  for (const auto& c : cases) EXPECT_EQ(StreamSession::fromJson(c.answer).renewInMs(), c.renewInMs) << c.answer;
}

TEST_F(PremiumTest, RenewKeepsTheTokenAndCloseSwallowsFailures) {
  svc.on("POST", "/svc/api/premium/stream/renew").json({{"url", "u2"}, {"expiresAt", "2030-01-01T00:00:00Z"}});
  auto renewed = base::runUntil(StreamApi::renew("tok"));
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->sessionToken, "tok");
  EXPECT_EQ(renewed->url, "u2");
  EXPECT_EQ(renewed->expiresAtMs, *parseIsoMs("2030-01-01T00:00:00Z"));
  svc.on("POST", "/svc/api/premium/stream/renew").status(404);
  EXPECT_FALSE(base::runUntil(StreamApi::renew("tok")));
  for (const Json& notAnObject : {Json::array({1}), Json("u3"), Json(nullptr)}) {
    svc.on("POST", "/svc/api/premium/stream/renew").json(notAnObject);
    EXPECT_FALSE(base::runUntil(StreamApi::renew("tok"))) << notAnObject;
  }
  svc.on("POST", "/svc/api/premium/stream/close").status(404);
  EXPECT_NO_THROW(base::runUntil(StreamApi::close("tok", "closed")));
}

// ---- membership

TEST_F(PremiumTest, MembershipAnswersAndRefusals) {
  svc.on("GET", "/svc/api/premium/download/status")
      .json({{"premium", true},
             {"linked", true},
             {"expiresAt", "2030-05-01T00:00:00Z"},
             {"extendable", true},
             {"source", "family"}});
  base::runUntil(status().refresh());
  EXPECT_TRUE(status().known());
  EXPECT_TRUE(status().premium());
  EXPECT_TRUE(status().linked());
  EXPECT_EQ(status().expiresAt(), parseIsoMs("2030-05-01T00:00:00Z"));
  EXPECT_TRUE(status().family());
  EXPECT_FALSE(status().familyRenews());

  // "Try later" keeps the last known state; a real refusal says not Premium.
  for (int code : {408, 429, 503}) {
    // Resets the client but not the status, so the Premium answer from above is what has to
    // survive.
    ApiClient::resetForTest();
    svc.on("GET", "/svc/api/premium/download/status").status(code);
    base::ScopedFakeClock clock;
    auto t = status().refresh();
    // The refresh may wait on the fake clock between tries, and that clock moves only when told
    // to. A round waits until the refresh ends or a timer is pending, then steps one second;
    // without the steps a waiting retry would never come due.
    while (!t.done()) {
      base::runUntil([&] { return t.done() || clock->nextDueIn() >= 0; }, 2000);
      clock->advance(1000);
    }
    EXPECT_TRUE(status().premium()) << code;
  }
  ApiClient::resetForTest();
  svc.on("GET", "/svc/api/premium/download/status").status(401);
  base::runUntil(status().refresh());
  EXPECT_TRUE(status().known());
  EXPECT_FALSE(status().premium());
  EXPECT_FALSE(status().expiresAt());

  // Premium-only values are not read without Premium; a non-object answer is an answer.
  ApiClient::resetForTest();
  svc.on("GET", "/svc/api/premium/download/status")
      .json({{"premium", false}, {"expiresAt", "2030-05-01T00:00:00Z"}, {"extendable", true}, {"source", "family"}});
  base::runUntil(status().refresh());
  EXPECT_FALSE(status().expiresAt());
  EXPECT_FALSE(status().extendable());
  EXPECT_FALSE(status().family());
}

TEST_F(PremiumTest, RefreshesShareOneRequestAndClearOrAGrantDropsItsAnswer) {
  auto& held = svc.on("GET", "/svc/api/premium/download/status").json({{"premium", true}}).hold();
  auto a = status().refresh();
  // The first refresh is still in flight, so this one joins it; both tasks end with the one
  // answer, and one request is counted below.
  auto b = status().refresh();
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  // Clearing while the answer is on its way must win: the held premium: true arrives later and may
  // not be written.
  status().clear();
  held.release();
  base::runUntil(a);
  base::runUntil(b);
  EXPECT_EQ(svc.requests("GET", "/svc/api/premium/download/status").size(), 1u);
  EXPECT_FALSE(status().known());
  EXPECT_FALSE(status().premium());

  ApiClient::resetForTest();
  svc.on("GET", "/svc/api/premium/download/status").json({{"premium", false}}).hold();
  auto c = status().refresh();
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 0 && svc.held() == 1; }, 5000));
  // The grant lands while an answer saying premium: false is held. It is newer than that request,
  // so the late answer is dropped, and the status is extendable though no answer said so.
  status().adoptGrant(*parseIsoMs("2031-01-01T00:00:00Z"));
  svc.releaseAll();
  base::runUntil(c);
  EXPECT_TRUE(status().premium());
  EXPECT_TRUE(status().extendable());
  EXPECT_EQ(status().expiresAt(), parseIsoMs("2031-01-01T00:00:00Z"));

  // A status replaced while its answer is on the way (a reset between cases) is not written to;
  // under the address sanitizer a write shows as a use after free.
  ApiClient::resetForTest();
  svc.on("GET", "/svc/api/premium/download/status").json({{"premium", true}}).hold();
  auto d = status().refresh();
  ASSERT_TRUE(base::runUntil([&] { return svc.held() == 1; }, 5000));
  PremiumStatus::resetForTest();
  svc.releaseAll();
  ASSERT_TRUE(base::runUntil([&] { return d.done(); }, 5000));
  EXPECT_FALSE(status().known());
}

TEST_F(PremiumTest, ResumeReReadsOnlyWhenSignedInAndTheAnswerIs120sOld) {
  base::ScopedFakeClock clock;
  bool signedIn = false;
  // The callback reads signedIn by reference, so flipping it below changes the next resume without
  // registering again.
  status().askAgainOnResume([&] { return signedIn; });
  svc.on("GET", "/svc/api/premium/download/status").json({{"premium", true}});
  auto count = [&] { return svc.requests("GET", "/svc/api/premium/download/status").size(); };
  AppLifecycle::resume();
  base::drainLoop();
  EXPECT_EQ(count(), 0u);
  signedIn = true;
  AppLifecycle::resume();  // no answer yet
  ASSERT_TRUE(base::runUntil([&] { return status().known(); }, 5000));
  EXPECT_EQ(count(), 1u);
  ApiClient::resetForTest();
  // One second short of the limit the answer is still fresh; the next advance brings its age to
  // exactly kStaleAfterMs, which already counts as stale.
  clock->advance(PremiumStatus::kStaleAfterMs - 1000);
  AppLifecycle::resume();
  base::drainLoop();
  EXPECT_EQ(count(), 1u);
  clock->advance(1000);
  int notes = 0;
  auto sub = status().listen([&] { ++notes; });
  AppLifecycle::resume();
  ASSERT_TRUE(reached("GET", "/svc/api/premium/download/status", 2));
  base::runUntil(status().refresh());
  EXPECT_EQ(notes, 0);  // the same answer again changes nothing
}

// ---- stream catalogue

TEST_F(PremiumTest, CataloguesOfSeriesAndFilms) {
  svc.on("GET", "/svc/api/premium/stream/1").json(Json::array());
  svc.on("GET", "/svc/api/premium/stream/2").json(base::parseJsonOrThrow(R"J({
    "kind": "episodic", "adaptive": 1, "defaultSeasonKey": "s1",
    "seasons": [5,
      {"key": "s1", "label": "Season 1", "season": 1.7},
      {"key": "s1am", "label": "Season 1 (Amharic)", "season": 1, "amharic": true},
      {"key": "a1", "label": "Kingdom / Part one", "arc": {"name": "", "from": 1}},
      {"key": "a2", "label": "Kingdom / Part two", "arc": {"name": "Kingdom", "from": 1.9}},
      {"key": "x", "label": "Extras"}]})J"));
  svc.on("GET", "/svc/api/premium/stream/3").json(base::parseJsonOrThrow(R"({
    "streamable": true, "adaptive": true, "warmCheckedAt": "1",
    "warmth": {"1:2": true, "1:3": 1},
    "candidates": [{"channelId": 1, "messageId": 2, "durationSeconds": 0, "languages": ["en", 4], "container": "mkv"}, "x"]})"));

  auto none = base::runUntil(PremiumStreamApi::catalogue(1));
  auto* film = dynamic_cast<MovieCatalogue*>(none.get());
  ASSERT_TRUE(film);
  EXPECT_TRUE(film->candidates.empty());

  auto seriesPtr = base::runUntil(PremiumStreamApi::catalogue(2));
  auto* series = dynamic_cast<SeriesCatalogue*>(seriesPtr.get());
  ASSERT_TRUE(series);
  EXPECT_FALSE(series->adaptive);  // only the JSON true
  ASSERT_EQ(series->variants.size(), 5u);
  EXPECT_EQ(series->variants[0].season, 1);
  // An arc without a name is no arc; displayName then falls back to the label and takes "Kingdom"
  // from before the slash.
  EXPECT_FALSE(series->variants[2].arc);
  ASSERT_TRUE(series->variants[3].arc);
  // The start of 1.9 is cut to 1, and a missing end is shown as a plus sign.
  EXPECT_EQ(series->variants[3].arc->range(), "1+");
  EXPECT_EQ(series->variants[2].displayName(), "Kingdom");
  std::vector<std::string> keys;
  for (const auto& v : series->distinctSeasons()) keys.push_back(v.key);
  // The first variant stands for its group: s1 and s1am share season 1, a1 and a2 share the name
  // Kingdom, and x has neither and stands alone.
  EXPECT_EQ(keys, (std::vector<std::string>{"s1", "a1", "x"}));
  keys.clear();
  for (const auto& v : series->siblingsOf("a1")) keys.push_back(v.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a1", "a2"}));
  // A variant counts among its own siblings, so s1am gives s1 and itself, and x gives 1.
  EXPECT_EQ(series->siblingsOf("s1am").size(), 2u);
  EXPECT_EQ(series->siblingsOf("x").size(), 1u);
  EXPECT_TRUE(series->siblingsOf("nope").empty());

  auto filmPtr = base::runUntil(PremiumStreamApi::catalogue(3));
  film = dynamic_cast<MovieCatalogue*>(filmPtr.get());
  ASSERT_TRUE(film);
  EXPECT_TRUE(film->adaptive);
  // The value 1 is not taken for true, so "1:3" is left out.
  EXPECT_EQ(film->warmth, (std::map<std::string, bool>{{"1:2", true}}));
  EXPECT_FALSE(film->warmCheckedAt);
  ASSERT_EQ(film->candidates.size(), 1u);
  EXPECT_FALSE(film->candidates[0].durationSeconds);
  EXPECT_EQ(film->candidates[0].languages, (std::vector<std::string>{"en", "4"}));

  svc.on("GET", "/svc/api/premium/stream/4").status(403).json({{"party", "hls_only"}});
  try {
    base::runUntil(PremiumStreamApi::catalogue(4));
    FAIL();
  } catch (const ApiException& e) {
    EXPECT_EQ(e.status(), 403);
    EXPECT_EQ(e.party(), "hls_only");
  }
}

TEST_F(PremiumTest, EpisodesOfAVariantWithAnEncodedKey) {
  svc.on("GET", "/svc/api/premium/stream/9/season/*").json(base::parseJsonOrThrow(R"({"episodes": [
    {"channelId": 1, "messageId": 3.7, "label": " S00E07 ", "durationMs": 0, "title": "  Pilot ", "languages": ["", 3, "am"]},
    7]})"));
  auto episodes = base::runUntil(PremiumStreamApi::episodes(9, "arc one/2"));
  // The bare 7 is dropped. In the entry that stays, 3.7 is cut to 3, a duration of 0 becomes none,
  // and the title loses its outer spaces.
  ASSERT_EQ(episodes.size(), 1u);
  EXPECT_EQ(episodes[0].messageId, 3);
  EXPECT_FALSE(episodes[0].durationMs);
  EXPECT_EQ(episodes[0].title, "Pilot");
  EXPECT_EQ(episodes[0].languages, std::vector<std::string>{"am"});
  EXPECT_EQ(episodes[0].displayLabel(), "Episode 7");
}

TEST_F(PremiumTest, AHeartbeatLongerThan8sGivesNone) {
  base::ScopedFakeClock clock;
  auto& held = svc.on("POST", "/svc/api/premium/stream/beat").json({{"hls", {{"master", "m"}}}}).hold();
  auto beat = PremiumStreamApi::beat(5, {.season = 2, .linkExp = 900});
  ASSERT_TRUE(base::runUntil([&] { return held.held() == 1; }, 5000));
  // Missing values are sent as null, not left out. The season is 2 in the call but null in the
  // body, since it goes out only together with an episode; the second beat has one.
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/beat").at(0).body,
            R"({"sessionToken":null,"contentId":5,"episode":null,"season":null,"linkExp":900})");
  clock->advance(PremiumStreamApi::kBeatLimitMs);
  EXPECT_FALSE(base::runUntil(beat));
  // The answer now comes after the beat has given up; draining lets it run through so that trouble
  // from it shows in this test.
  held.release();
  base::drainLoop();

  auto& quick =
      svc.on("POST", "/svc/api/premium/stream/beat").json({{"hls", {{"master", "m"}, {"file", {{"channelId", 4}}}}}});
  (void)quick;
  auto second = PremiumStreamApi::beat(5, {.episode = 3, .season = 2});
  auto hls = base::runUntil(second);
  ASSERT_TRUE(hls);
  EXPECT_EQ(hls->master, "m");
  EXPECT_EQ(hls->channelId, 4);
  EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/beat").at(1).json()["season"], 2);
}

TEST(StreamLabelsTest, EpisodeLabels) {
  // Only season 0 is rewritten, in either letter case and with spaces around it. Other labels come
  // back untouched, so " Pilot " keeps its spaces and "SE05", having no season number, is left
  // alone.
  const std::pair<const char*, const char*> cases[] = {
      {"S00E05", "Episode 5"},   {"s0e5", "Episode 5"},  {"S01E05", "S01E05"},
      {" S00E07 ", "Episode 7"}, {" Pilot ", " Pilot "}, {"SE05", "SE05"},
  };
  for (const auto& [label, shown] : cases) EXPECT_EQ(displayEpisodeLabel(label), shown) << label;
  EXPECT_EQ((SeasonArc{.name = "a", .from = 3, .to = 3}).range(), "3");
  EXPECT_EQ((SeasonArc{.name = "a", .from = 1, .to = 12}).range(), "1\u201312");
  EXPECT_EQ(SeriesCatalogue::arcNameOf(" / x"), std::nullopt);
  EXPECT_EQ(SeriesCatalogue::arcNameOf("A / B / C"), "A / B");
}

// ---- HLS links

TEST(HlsLinksTest, NewestSignaturesPerTitle) {
  HlsLinks::resetForTest();
  std::vector<std::string> told;
  base::Subscription telling = HlsLinks::onNote.fill([&](const std::string& l) { told.push_back(l); });
  // In the path 1000 is the expiry in seconds, sigA the signature, tt1 the title and s1e2 the
  // episode; the last two decide which note applies to a link.
  const std::string a1000 = "https://cdn.example/hls-a/1000/sigA/tt1/s1e2/index.m3u8?x=1";
  EXPECT_TRUE(HlsLinks::note(a1000));
  EXPECT_FALSE(HlsLinks::note("/hls-a/1000/sigB/tt1/s1e2/other"));  // equal is not newer
  // Expiry and signature are swapped for the noted ones while the file name, query and fragment
  // stay: 900/old becomes 1000/sigA.
  EXPECT_EQ(HlsLinks::fresh("/hls-a/900/old/tt1/s1e2/seg1.ts?q=2#f"), "/hls-a/1000/sigA/tt1/s1e2/seg1.ts?q=2#f");
  EXPECT_EQ(HlsLinks::fresh("/hls-a/900/old/tt1/s1e3/seg1.ts"), "/hls-a/900/old/tt1/s1e3/seg1.ts");  // another episode
  EXPECT_TRUE(HlsLinks::note("/hls-a/1001/sigC/tt1/s1e2"));
  EXPECT_EQ(HlsLinks::fresh("/hls-a/900/old/tt1/s1e2"), "/hls-a/1001/sigC/tt1/s1e2");
  EXPECT_EQ(told, (std::vector<std::string>{a1000, "/hls-a/1001/sigC/tt1/s1e2"}));

  // The later of the link's own expiry and the noted one wins: 500 against 1001 gives 1001, 5000
  // stays, and tt9 has no note.
  EXPECT_EQ(HlsLinks::exp("/hls-a/500/s/tt1/s1e2"), 1001);
  EXPECT_EQ(HlsLinks::exp("/hls-a/5000/s/tt1/s1e2"), 5000);
  EXPECT_EQ(HlsLinks::exp("/hls-a/500/s/tt9"), 500);
  for (const char* other : {"https://cdn.example/film.mp4", "/files/1000/s/tt1", "/hls-A/1000/s/tt1"}) {
    EXPECT_FALSE(HlsLinks::note(other)) << other;
    EXPECT_EQ(HlsLinks::fresh(other), other);
    EXPECT_FALSE(HlsLinks::exp(other));
  }

  base::ScopedFakeClock clock;
  const std::int64_t now = clock->wallMs() / 1000;
  // An hour ahead is still short-lived, one second more is not, and a link already expired counts
  // as short-lived too.
  EXPECT_TRUE(HlsLinks::shortLived("/hls-a/" + std::to_string(now + 3600) + "/s/tt1"));
  EXPECT_FALSE(HlsLinks::shortLived("/hls-a/" + std::to_string(now + 3601) + "/s/tt1"));
  EXPECT_TRUE(HlsLinks::shortLived("/hls-a/" + std::to_string(now - 5) + "/s/tt1"));
  HlsLinks::resetForTest();
}

}  // namespace
}  // namespace bl
