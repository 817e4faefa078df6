// Moment pictures: the rules, and the session's claims and uploads.
#include "features/watch_party/data/party_moments.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "features/watch_party/data/party_test_fixture.h"

namespace bl::party {
namespace {

using base::Json;

// Covers the edges of both rules, with negative and non-finite positions going to bucket 0 and to
// no scene.
TEST(PartyMoments, BucketsAndSceneWindows) {
  const struct {
    double pos;
    std::int64_t bucket;
    std::optional<std::int64_t> scene;
  } cases[] = {
      {0, 0, std::nullopt},   {-5, 0, std::nullopt},       {9.9, 0, std::nullopt},
      {10, 1, std::nullopt},  {59.9, 5, std::nullopt},     {60, 6, 6},
      {84.9, 8, 6},           {85, 8, std::nullopt},       {299, 29, std::nullopt},
      {310, 31, 30},          {599.5, 59, std::nullopt},   {545, 54, 54},
      {NAN, 0, std::nullopt}, {INFINITY, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartyMoments::bucketOf(c.pos), c.bucket) << c.pos;
    EXPECT_EQ(PartyMoments::sceneBucket(c.pos), c.scene) << c.pos;
  }
}

TEST(PartyMoments, CuesAreTheBareLinesCutAt200) {
  // The second line is only markup and the third only spaces; neither leaves a line break behind.
  EXPECT_EQ(PartyMoments::cueOf({"<i>Where were you?</i>", "{\\an8}", "  "}), "Where were you?");
  EXPECT_EQ(PartyMoments::cueOf({"<b>One</b>", "two {x}"}), "One\ntwo");
  EXPECT_EQ(PartyMoments::cueOf({"{only}"}), std::nullopt);
  EXPECT_EQ(PartyMoments::cueOf({std::string(250, 'a')}), std::string(200, 'a'));
}

TEST(MomentTally, ChoosesAStretchOnceWhenItHasTheMostReactions) {
  MomentTally t;
  // Bucket 9 is chosen on a tie at two. The third 7 raises the best to three without being chosen
  // again, so two reactions for 12 no longer suffice.
  const std::vector<std::pair<std::int64_t, bool>> steps = {{7, false}, {7, true},   {9, false},  {9, true},
                                                            {7, false}, {12, false}, {12, false}, {3, false}};
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(t.add(steps[i].first), steps[i].second) << "step " << i;
}

// Makes a picture of one even grey, whose expected brightness is simply grey / 255.
std::string jpegOf(guint8 grey, int width = 64, int height = 36) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // The fill colour is packed as red, green, blue, alpha from the highest byte down.
  gdk_pixbuf_fill(p, (guint32(grey) << 24) | (guint32(grey) << 16) | (guint32(grey) << 8) | 0xFF);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(p, &buffer, &size, "jpeg", nullptr, "quality", "95", nullptr);
  std::string out(buffer, size);
  g_free(buffer);
  g_object_unref(p);
  return out;
}

TEST(PartyMoments, LightOfAFrameDecodedSmall) {
  // The tolerance leaves room for JPEG loss and for the scaling to 32 px.
  EXPECT_NEAR(*base::runUntil(PartyMoments::lightOf(jpegOf(128))), 128 / 255.0, 0.02);
  EXPECT_NEAR(*base::runUntil(PartyMoments::lightOf(jpegOf(10, 1280, 720))), 10 / 255.0, 0.02);
  EXPECT_EQ(base::runUntil(PartyMoments::lightOf("not a picture")), std::nullopt);
  // The length is given because the string holds zero bytes, at which a plain literal would end.
  // Full red alone yields the red weight.
  EXPECT_DOUBLE_EQ(PartyMoments::meanLight(std::string("\xFF\x00\x00\x00", 4)), 0.2126);
  // Three bytes do not make up one pixel, and the mean of none is 0 rather than a division by
  // zero.
  EXPECT_EQ(PartyMoments::meanLight("abc"), 0);
}

// A joined session with stubbed picture and brightness sources, on a service that grants each
// claim unless a test changes the answer. The party is paused at 75 s, so reactions fall in a
// fixed bucket.
class PartyMomentShots : public PartyServiceTest {
 protected:
  void SetUp() override {
    PartyServiceTest::SetUp();
    svc.on("POST", "/svc/api/watch-party/P1/moment/claim").json({{"go", true}});
    joinWith({{"v", 1},
              {"status", "live"},
              {"hostId", "h"},
              {"item", {{"contentId", 42}}},
              {"members", Json::array({{{"id", "me"}}})},
              {"playing", false},
              {"pos", 75.0}});
    // Both stubs read the fixture's fields when called, so a test can change imageBytes or light
    // between two scenes.
    session->momentShot = [this]() -> base::Task<std::optional<MomentShot>> {
      ++shots;
      co_return MomentShot{.cue = "Hi", .image = std::string(imageBytes, 'j')};
    };
    session->momentLight = [this]() -> base::Task<std::optional<double>> { co_return light; };
  }
  std::size_t uploads() { return svc.requests("POST", "/svc/api/watch-party/P1/moment").size(); }
  std::size_t claims() { return svc.requests("POST", "/svc/api/watch-party/P1/moment/claim").size(); }

  std::size_t imageBytes = 1000;
  std::optional<double> light = 0.5;
  int shots = 0;
};

TEST_F(PartyMomentShots, TwoReactionsInAStretchClaimAndSendItsPicture) {
  // One reaction is not enough for MomentTally; the second makes bucket 7 (75 s / 10) the chosen
  // one.
  session->react("🔥");
  session->react("🔥");
  ASSERT_TRUE(base::runUntil([&] { return uploads() == 1; }, 5000));
  const Json body = svc.requests("POST", "/svc/api/watch-party/P1/moment").at(0).json();
  EXPECT_EQ(body["bucket"], 7);
  EXPECT_EQ(body["kind"], "reaction");
  EXPECT_EQ(body["cue"], "Hi");
}

TEST_F(PartyMomentShots, PicturesOverTheLimitOrWithoutAClaimAreNotSent) {
  const struct {
    std::size_t bytes;
    bool go;
    bool sent;
  } cases[] = {{560000, true, true}, {560001, true, false}, {1000, false, false}, {0, true, false}};
  std::size_t expected = 0;
  double at = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    imageBytes = c.bytes;
    svc.on("POST", "/svc/api/watch-party/P1/moment/claim").json({{"go", c.go}});
    const std::size_t claimed = claims();
    session->scene(at);
    // Moving a whole period on gives each case a window of its own, as a window is claimed only
    // once.
    at += 240;  // the next scene window
    ASSERT_TRUE(base::runUntil([&] { return claims() > claimed; }, 5000));
    // Waits until no exchange is under way, otherwise a missing upload could just be one that has
    // not arrived yet.
    base::runUntil([&] { return ApiClient::exchangesUnderWay() == 0; }, 5000);
    expected += c.sent ? 1 : 0;
    EXPECT_EQ(uploads(), expected);
  }
}

TEST_F(PartyMomentShots, ADarkFrameWaitsTwoSecondsAndTheWindowIsTakenOnce) {
  // Below kDarkest (0.07), so the frame is passed over without a claim and the window stays open
  // for a later try.
  light = 0.05;
  session->scene(62);
  base::drainLoop();
  EXPECT_EQ(claims(), 0u);
  light = 0.9;
  session->scene(63);  // within 2 s of server time: not tried
  base::drainLoop();
  EXPECT_EQ(claims(), 0u);
  clock->advance(2000);
  session->scene(64);
  ASSERT_TRUE(base::runUntil([&] { return uploads() == 1; }, 5000));
  // Still the window that began at 60 s, which is already taken, so the claim count stays at one.
  session->scene(65);
  base::runUntil([&] { return ApiClient::exchangesUnderWay() == 0; }, 5000);
  EXPECT_EQ(claims(), 1u);
  light.reset();  // a probe without an answer counts as too dark
  // 301 s opens the next window, so the missing brightness and not an earlier claim is what holds
  // this one back.
  session->scene(301);
  base::drainLoop();
  EXPECT_EQ(claims(), 1u);
}

}  // namespace
}  // namespace bl::party
