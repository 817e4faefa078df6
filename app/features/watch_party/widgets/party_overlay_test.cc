// The party overlay over the stream player's film: the status line in its
// order of rules with a hold's countdown, the waiting card, the people pill
// and what the panel and the lock hide, and the reactions rising with names.
#include "features/watch_party/widgets/party_overlay_fixture.h"

#include "features/watch_party/widgets/party_bubble.h"
#include "features/watch_party/widgets/party_float.h"
#include "features/watch_party/widgets/party_rising.h"
#include "ui/gestures/recognizers.h"
#include "ui/stage.h"

namespace bl::party {
namespace {

using base::Json;

class OverlayTest : public PartyOverStream {
 protected:
  int v = 1;
  // The party's next state: party() with these keys, a version above the last.
  void next(const Json& extra) {
    Json s = party(extra);
    s["v"] = ++v;
    sendState(s);
  }
  std::optional<std::string> line() { return partyOverlayLine(*session); }
  std::int64_t now() { return session->serverNow(); }
};

TEST_F(OverlayTest, TheStatusLineFollowsItsRulesInOrderAndAHoldCountsDownRoundingUp) {
  joinWith(party());
  play();
  EXPECT_TRUE(shown("Waiting for Hana to start"));

  const Json hold3 = {{"users", {"me", "ana", "ben"}}};
  const struct {
    const char* what;
    Json extra;
    std::optional<std::string> line;
  } cases[] = {
      {"the viewer then two members, in the hold's order",
       {{"hold", {{"until", now() + 1200}, {"users", {"me", "ben", "ana"}}}}},
       "Waiting for you, Ben, Ana · 2s"},
      {"five named users: the first three",
       {{"hold", {{"until", now() + 1000}, {"users", {"ana", "ghost", "ben", "host", "me"}}}},
        {"members",
         Json::array({member("me", "Me"), member("host", "Hana", true), member("ana", "Ana"), member("ben", "Ben")})}},
       "Waiting for Ana, Ben, Hana · 1s"},
      {"only ids of no member fall through",
       {{"hold", {{"until", now() + 5000}, {"users", {"x", "y"}}}}},
       "Waiting for Hana to start"},
      {"a hold that ended falls through",
       {{"hold", {{"until", now() - 1}, {"users", {"me"}}}}},
       "Waiting for Hana to start"},
      {"no host member", {{"members", Json::array({member("me", "Me")})}}, "Waiting for the host to start"},
      {"the viewer may control", {{"control", "everyone"}}, "Press play when everyone is here"},
      {"the host is away",
       {{"hostAwaySince", 100}, {"hold", {{"until", now() + 5000}, {"users", {"me"}}}}},
       "Hana lost connection — the party is paused"},
      {"the host away without a host member",
       {{"hostAwaySince", 100}, {"members", Json::array({member("me", "Me")})}},
       "The host lost connection — the party is paused"},
      {"the viewer is the host, back", {{"hostAwaySince", 100}, {"hostId", "me"}}, "Reconnected — the party is paused"},
      {"started, nothing passing", {{"playing", true}}, std::nullopt},
      {"started by an action", {{"last", {{"action", "pause"}, {"by", "host"}, {"at", 1}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    next(c.extra);
    if (!c.line) t.pump(PartySession::kNoticeMs);  // what the change announced passes
    EXPECT_EQ(line(), c.line) << c.what;
    if (c.line) {
      EXPECT_TRUE(shown(*c.line)) << c.what;
    }
  }
  session->flash("Hana paused");
  t.pump(16);
  EXPECT_TRUE(shown("Hana paused"));
  t.pump(PartySession::kNoticeMs);
  EXPECT_FALSE(shown("Hana paused"));

  // The countdown moves on its own while a hold runs.
  next({{"hold", {{"until", now() + 2200}, {"users", {"ana"}}}}});
  EXPECT_TRUE(shown("Waiting for Ana · 3s"));
  t.pump(500);
  EXPECT_TRUE(shown("Waiting for Ana · 2s"));
  t.pump(1000);
  EXPECT_TRUE(shown("Waiting for Ana · 1s"));

  // A live party whose stream dropped says so once it has started.
  next({{"playing", true}});
  events->close();
  ASSERT_TRUE(base::runUntil([&] { return !session->connected(); }, 5000));
  t.pump(16);
  EXPECT_TRUE(shown("Reconnecting…"));
}

TEST_F(OverlayTest, ThePanelTheLockAndAStripWithControlsHideWhatTheyShould) {
  svc.on("GET", "/svc/api/watch-party/available").json({{"voice", true}});
  joinWith(party({{"waitingForCompany", true}, {"rules", {{"minPresent", 1}}}}));
  ASSERT_TRUE(base::runUntil([&] { return session->voiceOn(); }, 5000));
  play();
  auto has = [&](const char* key) { return t.exists(ui::find::byKey(ui::Key(key))); };
  EXPECT_TRUE(has("party-top"));  // the compact waiting card
  EXPECT_TRUE(t.exists(ui::find::textContaining("Waiting for a friend")));
  EXPECT_TRUE(has("party-bubbles"));
  EXPECT_TRUE(has("party-voice-dock"));
  EXPECT_TRUE(has("party-people-pill"));
  EXPECT_TRUE(shown("4"));
  EXPECT_EQ(ui::unnamedControls(t), "");

  // The pill opens the panel: no bubbles and no dock over it, the pill stays.
  t.tap(ui::find::byKey(ui::Key("party-people-pill")));
  t.pump(ui::kDoubleTapTimeoutMs);
  EXPECT_FALSE(has("party-bubbles"));
  EXPECT_FALSE(has("party-voice-dock"));
  EXPECT_TRUE(has("party-people-pill"));
  t.tap(ui::find::byKey(ui::Key("party-people-pill")));
  t.pump(ui::kDoubleTapTimeoutMs);

  // The lock hides the dock; the waiting card and the bubbles take no pointer input.
  t.tap(ui::find::byKey(ui::Key("player-lock")));
  t.pump(ui::kDoubleTapTimeoutMs);
  ASSERT_TRUE(screen().locked());
  EXPECT_FALSE(has("party-voice-dock"));
  EXPECT_TRUE(has("party-top"));
  t.sendKey("Escape");
  t.pump(16);

  // A strip with the controls showing: neither the card nor a line.
  t.setWindow({1280, 280});
  t.pump(16);
  EXPECT_FALSE(has("party-top"));
  next({{"waitingForCompany", false}});
  EXPECT_FALSE(has("party-top"));
}

TEST_F(OverlayTest, ReactionsRiseWithTheirNamesAndFadeOverTheirLastFifth) {
  joinWith(party({{"playing", true}}));
  play();
  session->react("🔥");
  events->send(Json{{"emoji", "😂"}, {"userId", "ana"}, {"name", "Ana"}}.dump(), "reaction");
  base::runUntil([&] { return session->floating().size() == 2; }, 5000);
  t.pump(16);
  ASSERT_EQ(t.count(ui::find::byType<PartyRising>()), 2u);
  EXPECT_TRUE(shown("You"));
  EXPECT_TRUE(shown("Ana"));
  const double x = session->floating()[0].x * 1280;
  const ui::Rect start = t.rect(ui::find::text("🔥"));
  EXPECT_NEAR(start.left(), x - 24, 1);
  t.pump(1500);
  const ui::Rect half = t.rect(ui::find::text("🔥"));
  EXPECT_NEAR(start.top() - half.top(), 0.35 * 0.5 * 720, 3);  // halfway up its rise
  t.pump(1500);
  t.pump(200);  // the session lets it go 200 ms after its rise
  EXPECT_EQ(t.count(ui::find::byType<PartyRising>()), 0u);
}

// While reactions rise and a bubble floats, a frame moves and fades their painted faces alone: it
// keeps the views they were built from, lays out nothing, damages only where a face is, and
// leaves the pixels a paint from scratch gives.
TEST_F(OverlayTest, RisingReactionsAndBubblesMoveTheirPaintedFacesAlone) {
  svc.on("GET", "/svc/api/social/circles/9/messages").json({{"items", Json::array()}});
  joinWith(party({{"playing", true}}));
  play();
  t.stage().setBackground(ui::Color(0xFF000000));
  ASSERT_TRUE(t.pumpUntil([&] { return !t.exists(ui::find::byKey(ui::Key("party-people-pill"))); }));
  t.pump(400);  // the controls have hidden
  auto frameAlone = [&](const char* what) {
    SCOPED_TRACE(what);
    t.pump(16);
    const ui::FrameStats& f = t.stage().lastFrame();
    EXPECT_EQ(f.laidOut, 0);
    EXPECT_GT(f.painted, 0);
    return f.damage;
  };
  auto pixels = [&] {
    cairo_surface_t* s = t.stage().surface();
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    return std::vector<std::uint8_t>(d, d + cairo_image_surface_get_stride(s) * cairo_image_surface_get_height(s));
  };
  auto samePixelsAsAFreshPaint = [&] {
    const std::vector<std::uint8_t> partial = pixels();
    t.stage().setBackground(ui::Color(0xFF000000));  // everything again, from scratch
    t.pump();
    return partial == pixels();
  };

  session->react("🔥");
  t.pump(16);
  t.pump(16);
  const ui::View* face = t.one(ui::find::byType<PartyFloat>()).viewRef().get();
  for (int i = 0; i < 5; ++i) {
    const ui::Rect damage = frameAlone("one reaction");
    EXPECT_LT(damage.width, 120) << "more than the face was repainted";
    EXPECT_LT(damage.height, 120);
  }
  EXPECT_EQ(t.one(ui::find::byType<PartyFloat>()).viewRef().get(), face);
  EXPECT_TRUE(samePixelsAsAFreshPaint());

  svc.on("GET", "/svc/api/social/circles/9/messages")
      .json(
          {{"items", {{{"id", 1}, {"userId", "ana"}, {"author", {{"id", "ana"}, {"name", "Ana"}}}, {"body", "Wow"}}}}});
  events->send("{}", "chat");
  ASSERT_TRUE(base::runUntil([&] {
    t.pump(16);
    return t.exists(ui::find::text("Wow"));
  }));
  t.pump(300);  // in, and rising
  const ui::View* card = t.one(ui::find::text("Wow")).viewRef().get();
  for (int i = 0; i < 5; ++i) frameAlone("a bubble and a reaction");
  EXPECT_EQ(t.one(ui::find::text("Wow")).viewRef().get(), card) << "the bubble's card was built again";
  EXPECT_TRUE(samePixelsAsAFreshPaint());
  t.pump(PartyBubble::kLifeMs * 6 / 10);  // the bubble fades out
  frameAlone("a fading bubble");
  EXPECT_TRUE(samePixelsAsAFreshPaint());
}

TEST_F(OverlayTest, TheOverlayWithReactionsBubblesAndTheVoiceDockAtTwoSizes) {
  svc.on("GET", "/svc/api/watch-party/available").json({{"voice", true}});
  svc.on("GET", "/svc/api/social/circles/9/messages").json({{"items", Json::array()}});
  room->others = {{"ana", true}};
  joinWith(party());
  ASSERT_TRUE(base::runUntil([&] { return session->voice().status() == VoiceStatus::on; }, 5000));
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{600, 480}}) {
    t.setWindow(size);
    play();
    t.pump(PartySession::kNoticeMs);
    auto author = [](const char* id, const char* name) { return Json{{"id", id}, {"name", name}}; };
    const std::int64_t first = size.width > 1000 ? 1 : 3;
    svc.on("GET", "/svc/api/social/circles/9/messages")
        .json({{"items",
                {{{"id", first}, {"userId", "ana"}, {"author", author("ana", "Ana")}, {"body", "This harbour scene!"}},
                 {{"id", first + 1},
                  {"userId", "ben"},
                  {"author", author("ben", "Ben")},
                  {"body", "The ferry horn made me jump, turn it up for the next bit"}}}}});
    events->send("{}", "chat");
    ASSERT_TRUE(reached("GET", "/svc/api/social/circles/9/messages", first + 1));  // 2, then 4
    ASSERT_TRUE(exchangesEnd());
    // A loaded machine may take another turn of the loop to hand the page to the bubbles.
    ASSERT_TRUE(t.pumpUntil([&] { return t.exists(ui::find::textContaining("ferry horn")); }));
    t.pump(400);
    session->react("🔥");
    t.pump(300);
    events->send(Json{{"emoji", "😂"}, {"userId", "ben"}, {"name", "Ben"}}.dump(), "reaction");
    base::runUntil([&] { return session->floating().size() == 2; }, 5000);
    t.hover({size.width / 4, size.height / 2});  // the controls show, and the people pill with them
    t.pump(700);
    EXPECT_TRUE(shown("Waiting for Hana to start"));
    EXPECT_TRUE(shown("● Ana"));
    EXPECT_EQ(ui::unnamedControls(t), "");
    picture("overlay-" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + ".png");
    windowCommand("close");
    exitOf(*leaving);
    leaving.reset();
    t.pump(10'000);  // the bubbles and reactions run out
  }
}

}  // namespace
}  // namespace bl::party
