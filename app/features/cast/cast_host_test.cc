// The cast host: the account it follows, sending a title instead of playing it here,
// and the load a title becomes.
#include "features/cast/cast_host.h"

#include "features/auth/auth_service.h"
#include "features/auth/test_viewer.h"
#include "features/cast/data/cast_test_fixture.h"
#include "features/home/data/continue_watching.h"

namespace bl {
namespace {

using base::Json;

class CastHostTest : public CastTest {
 protected:
  void SetUp() override {
    CastTest::SetUp();
    AuthService::resetForTest();
    CastHost::resetForTest();
    ContinueWatching::resetForTest();
  }
  void TearDown() override {
    CastHost::resetForTest();
    CastController::resetForTest();
    AuthService::resetForTest();
    ContinueWatching::resetForTest();
    CastTest::TearDown();
  }
};

TEST_F(CastHostTest, AnotherAccountStartsWithoutTheLastOnesTvs) {
  test::signInViewer("a");
  tvs(Json::array({device("den", "Den")}));
  std::vector<std::string> said;
  auto shown = CastHost::say.fill([&](const std::string& text) { said.push_back(text); });
  startCastHost();
  EXPECT_TRUE(base::runUntil(cast().refresh()));
  cast().decline("den");
  ASSERT_FALSE(cast().devices().empty());

  test::signInViewer("a");  // the same viewer's session refreshed
  EXPECT_FALSE(cast().devices().empty());
  test::signInViewer("b");
  EXPECT_TRUE(cast().devices().empty());
  EXPECT_FALSE(cast().available());
  test::signOutViewer();
  EXPECT_TRUE(cast().devices().empty());

  // Notices reach the app's snack bar.
  svc.on("POST", "/svc/api/cast/devices/den/release").status(500);
  base::runUntil(cast().release("den"));
  EXPECT_EQ(said, std::vector<std::string>{"Couldn't disconnect that TV. Check your connection and try again."});
}

TEST_F(CastHostTest, AStreamGoesToTheConnectedTvOnlyWhileItIsOnline) {
  CastController& c = cast();
  tvs(Json::array({device("den", "Den", false)}));
  ASSERT_TRUE(base::runUntil(c.refresh()));
  c.connect(c.devices().at(0));
  int opened = 0;
  EXPECT_FALSE(castStream({.contentId = 42}, [&] { ++opened; }));
  EXPECT_EQ(opened, 0);

  tvs(Json::array({device("den", "Den")}));
  svc.on("POST", "/svc/api/cast/devices/den/command").json({{"seq", 1}});
  ASSERT_TRUE(base::runUntil(c.refresh(true)));
  c.connect(c.devices().at(0));
  EXPECT_TRUE(castStream({.contentId = 42, .title = "Film", .seasonKey = "s1", .episodeIndex = 0}, [&] { ++opened; }));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(c.phase(), RemotePhase::starting);
  EXPECT_EQ(c.sent()->title, "Film");
}

TEST_F(CastHostTest, TitleLoads) {
  // A film nobody has watched: the title alone.
  EXPECT_EQ(base::runUntil(titleLoad(42)), CastLoad{.contentId = 42});

  // An episode named by key whose catalogue does not answer within 3 s: key and index alone.
  svc.on("GET", "/svc/api/premium/stream/42").hold();
  auto load = titleLoad(42, "s2", 3);
  ASSERT_TRUE(reached("GET", "/svc/api/premium/stream/42", 1));
  clock->advance(CastHost::kPlaceWaitMs);
  EXPECT_EQ(base::runUntil(load), (CastLoad{.contentId = 42, .seasonKey = "s2", .episodeIndex = 3}));
  svc.releaseAll();

  // A film catalogue names no episode numbers.
  svc.on("GET", "/svc/api/premium/stream/43").json({{"kind", "movie"}});
  EXPECT_EQ(base::runUntil(titleLoad(43, "s1", 0)), (CastLoad{.contentId = 43, .seasonKey = "s1", .episodeIndex = 0}));
}

}  // namespace
}  // namespace bl
