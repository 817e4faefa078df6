// The update manifest: which entry applies, digests, notes, and the skip and daily rules.
#include "core/update/update_check.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "core/storage/prefs_repair.h"
#include "core/storage/test_folders.h"
#include "platform/prefs/prefs.h"
#include "testing/fake_service/fake_service.h"

namespace bl {
namespace {

// Sixty-four lower-case hex digits, the shape of a SHA-256 digest that parse() keeps. The 64
// upper-case letters in the first manifest below are expected to come out in this form.
const std::string kDigest(64, 'a');

TEST(UpdateManifestTest, WhichEntryApplies) {
  // The generic url and the deb entry stand side by side, so the result shows that kind "deb"
  // takes its url from the nested entry while the version code still comes from the level above.
  // The digest is written in upper case with a space at both ends: parse() has to trim and
  // lower-case it, because the hash it is later compared with is lower-case hex.
  const std::string deb = R"({"linux":{"latestVersionCode":2700,"url":"https://x/app.AppImage",)"
                          R"("deb":{"url":"https://x/a.deb","sha256":" )" +
                          std::string(64, 'A') + R"( "}}})";
  auto info = UpdateCheck::parse(deb, "deb");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->url, "https://x/a.deb");
  EXPECT_EQ(info->sha256, kDigest);
  EXPECT_EQ(info->latestVersionCode, 2700);
  // 2700 counts as newer because this build's number is 2656, which the InstallKind test pins.
  EXPECT_TRUE(info->isNewer());

  // "parses" is whether parse() yields a release; "lacks" is whether a readable feed has no entry
  // for this install kind. A deb install offered just an AppImage url lacks its entry, whereas a
  // deb entry without a digest is present but refused, so "lacks" stays false. The version code
  // must be a JSON integer: 2700.0 and "2700" both fail, as does a plain http url.
  struct Case {
    std::string body;
    std::optional<std::string> kind;
    bool parses, lacks;
  } cases[] = {
      {R"({"linux":{"latestVersionCode":2700,"url":"https://x/a"}})", "deb", false, true},
      {R"({"linux":{"latestVersionCode":2700,"deb":{"url":"https://x/a.deb"}}})", "deb", false, false},
      {R"({"linux":{"latestVersionCode":2700.0,"url":"https://x/a"}})", std::nullopt, false, false},
      {R"({"linux":{"latestVersionCode":"2700","url":"https://x/a"}})", std::nullopt, false, false},
      {R"({"linux":{"latestVersionCode":2700,"url":"http://x/a"}})", std::nullopt, false, false},
      {R"({"linux":{"latestVersionCode":2700,"url":"https://x/a","sha256":")" + std::string(63, 'a') + R"("}})",
       std::nullopt, true, false},
      {R"({"linux":{"latestVersionCode":2700,"deb":{"url":"https://x/a","sha256":")" + std::string(63, 'a') + R"("}}})",
       "deb", false, false},
      {R"({"apkUrl":"https://x"})", std::nullopt, false, true},
      {"not json", std::nullopt, false, false},
  };
  // The row with the 63-digit AppImage digest is read again after the loop as cases[5], so a row
  // inserted before it would shift that index.
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateCheck::parse(c.body, c.kind).has_value(), c.parses) << c.body;
    EXPECT_EQ(UpdateCheck::lacksEntry(c.body, c.kind), c.lacks) << c.body;
  }
  // An AppImage digest that is not 64 hex digits is not kept.
  EXPECT_EQ(UpdateCheck::parse(cases[5].body, std::nullopt)->sha256, "");
}

TEST(UpdateManifestTest, Notes) {
  // The top-level notes are borrowed for the Linux entry because both name version 2.6. In the
  // next manifest the top level says 2.7, so its notes describe another release and are left out.
  const std::string same =
      R"({"latestVersionName":"2.6","notes":"top","linux":{"latestVersionCode":1,"latestVersionName":"2.6","url":"https://x"}})";
  EXPECT_EQ(UpdateCheck::parse(same, std::nullopt)->notes, "top");
  const std::string other =
      R"({"latestVersionName":"2.7","notes":"top","linux":{"latestVersionCode":1,"latestVersionName":"2.6","url":"https://x"}})";
  EXPECT_EQ(UpdateCheck::parse(other, std::nullopt)->notes, "");
  const std::string list =
      R"({"linux":{"latestVersionCode":1,"url":"https://x","notesList":["\u2022 Faster", 3, " - ", "* Fixes"]}})";
  EXPECT_EQ(UpdateCheck::parse(list, std::nullopt)->noteList, (std::vector<std::string>{"Faster", "Fixes"}));

  using V = std::vector<std::string>;
  // A sentence may begin with a digit, so "3 fixes." is split off as well.
  EXPECT_EQ(UpdateCheck::splitNotes("Faster start. Better search! 3 fixes."),
            (V{"Faster start.", "Better search!", "3 fixes."}));
  EXPECT_EQ(UpdateCheck::splitNotes("- Faster start.\r\n\u2014 Better search!\n\n3 fixes."),
            (V{"Faster start.", "Better search!", "3 fixes."}));
  // The full stop after "v" does not split the text, since a lower-case word follows it.
  EXPECT_EQ(UpdateCheck::splitNotes("Fixed v. small bugs."), (V{"Fixed v. small bugs."}));
  EXPECT_TRUE(UpdateCheck::splitNotes(" \n ").empty());
}

TEST(UpdateManifestTest, InstallKind) {
  // A set APPIMAGE outweighs the executable's path: even under /opt/brisalune the build counts as
  // an AppImage, which is expressed as no package kind.
  EXPECT_EQ(UpdateCheck::linuxPackageOf({{"APPIMAGE", "/home/u/B.AppImage"}}, "/opt/brisalune/brisaluneapp"),
            std::nullopt);
  EXPECT_EQ(UpdateCheck::linuxPackageOf({}, "/home/u/bin/brisaluneapp"), std::nullopt);
  // The literal has to change together with the build number, and the 2700 used in these tests
  // must stay above it to be an offer.
  EXPECT_EQ(UpdateCheck::currentBuildNumber(), 2656);
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The members are already built when SetUp runs, so the fake service has an origin to hand
    // over before a test makes its first request.
    g_setenv("BL_SERVICE_ORIGIN", svc.origin().c_str(), TRUE);
    UpdateCheck::resetForTest();
    // No package kind means that the feed's plain Linux url is the one that applies in these
    // tests.
    UpdateCheck::setLinuxPackageForTest(std::nullopt);
    PrefsRepair::resetForTest();
    AppStorage::resetForTest();
  }
  void TearDown() override { UpdateCheck::resetForTest(); }
  base::ScopedFakeClock clock;
  test::TestFolders folders;
  fake::FakeService svc;
};

TEST_F(UpdateCheckTest, LaunchCheckOncePerDayAndSkippedVersionsStayHidden) {
  svc.on("GET", "/app/version.json")
      .json({{"linux", {{"latestVersionCode", 2700}, {"url", "https://x/B.AppImage"}, {"sha256", kDigest}}}});
  auto prefs = AppStorage::prefs();
  // Five minutes is 300,000 ms, well within a day, so the launch check must end without a request.
  prefs->setInt(UpdateCheck::kCheckedKey, clock->wallMs() - 5 * 60'000);
  base::runUntil(UpdateCheck::checkOnLaunch());
  EXPECT_TRUE(svc.requests("GET", "/app/version.json").empty());

  UpdateCheck::resetForTest();
  // 25 hours is 90,000,000 ms, just past the day, so this check does go out. The reset before it
  // lets one test play two launches.
  prefs->setInt(UpdateCheck::kCheckedKey, clock->wallMs() - 25 * 3600'000LL);
  prefs->setInt(UpdateCheck::kSkippedKey, 2700);
  base::runUntil(UpdateCheck::checkOnLaunch());
  ASSERT_EQ(svc.requests("GET", "/app/version.json").size(), 1u);
  EXPECT_EQ(svc.requests("GET", "/app/version.json")[0].header("cache-control"), "no-cache");
  EXPECT_EQ(prefs->getInt(UpdateCheck::kCheckedKey), clock->wallMs());
  // The feed was fetched, but its version 2700 equals the skipped one, so nothing is offered.
  EXPECT_FALSE(UpdateCheck::available().get());

  // A check on demand offers it again and forgets the skip.
  auto fetched = base::runUntil(UpdateCheck::fetch());
  // An assertion rather than an expectation, because the next step dereferences fetched.info.
  ASSERT_TRUE(fetched.answered && fetched.info);
  base::runUntil(UpdateCheck::reveal(*fetched.info));
  EXPECT_EQ(UpdateCheck::available().get()->latestVersionCode, 2700);
  EXPECT_FALSE(prefs->containsKey(UpdateCheck::kSkippedKey));
}

TEST_F(UpdateCheckTest, FeedAnswers) {
  svc.on("GET", "/app/version.json").status(404);
  auto missing = base::runUntil(UpdateCheck::fetch());
  // A 404 is an answer that holds no release, while the 503 below counts as no answer at all.
  EXPECT_TRUE(missing.answered);
  EXPECT_FALSE(missing.info);
  svc.on("GET", "/app/version.json").status(503);
  auto down = base::runUntil(UpdateCheck::fetch());
  EXPECT_FALSE(down.answered);
}

TEST_F(UpdateCheckTest, HostileFeedsEndTheCheckQuietly) {
  std::vector<std::string> logs;
  base::setLogSink([&](const std::string& line) { logs.push_back(line); });
  // Counts just the refusals for size. The deeply nested feed is unanswered too but does not
  // match, which is why the count is 1 after the first oversized body.
  auto unavailable = [&] {
    return std::count_if(logs.begin(), logs.end(), [](const std::string& l) {
      return l.rfind("[update] feed unavailable: ", 0) == 0 && l.find("body larger than") != std::string::npos;
    });
  };
  // The 100,000 nested arrays come before a Linux entry that would be a valid offer by itself, so
  // an empty available() shows that the whole feed was rejected.
  const std::string deep = R"({"version":"9.9.9","latest":)" + std::string(100'000, '[') + std::string(100'000, ']') +
                           R"(,"items":[],"linux":{"latestVersionCode":2700,"url":"https://x/B.AppImage"}})";
  svc.on("GET", "/app/version.json").body(deep, "application/json");
  base::runUntil(UpdateCheck::checkOnLaunch());
  EXPECT_EQ(AppStorage::prefs()->getInt(UpdateCheck::kCheckedKey), clock->wallMs());  // the day's check is spent
  EXPECT_FALSE(UpdateCheck::available().get());
  EXPECT_FALSE(base::runUntil(UpdateCheck::fetch()).answered);

  // A manifest is a few kilobytes: 2 GiB declared, or a chunked body that never
  // ends, is refused long before it is read.
  auto& huge = svc.on("GET", "/app/version.json").repeat(std::string(64 * 1024, ' '), 2LL << 30);
  EXPECT_FALSE(base::runUntil(UpdateCheck::fetch()).answered);
  EXPECT_EQ(unavailable(), 1);
  // 32 << 20 is 33,554,432 bytes, or 512 blocks of 64 KiB, a small part of the 2 GiB declared. The
  // bound is loose because the service may send some blocks before the refusal reaches it.
  EXPECT_LT(huge.repeatedBytes(), 32 << 20);
  auto& endless = svc.on("GET", "/app/version.json").repeat(std::string(64 * 1024, ' '));
  EXPECT_FALSE(base::runUntil(UpdateCheck::fetch()).answered);
  EXPECT_EQ(unavailable(), 2);
  EXPECT_LT(endless.repeatedBytes(), 32 << 20);
  // The sink holds a reference to the local logs vector, so it has to be removed before the test
  // returns.
  base::setLogSink({});
}

}  // namespace
}  // namespace bl
