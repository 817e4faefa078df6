// The circles' pictures from the demo's own circles: the inbox in its faces and
// widths, a chat with every row kind and its states, the activity feed with a
// group folded out, and each sheet and menu as a dialog and as a bottom sheet.
#include <glib.h>

#include <fstream>

#include "features/circle/circle_activity_screen.h"
#include "features/circle/circle_screens_fixture.h"
#include "features/circle/circles_screen.h"
#include "features/circle/data/circle_time.h"
#include "features/circle/widgets/circle_settings_sheet.h"
#include "features/circle/widgets/new_circle_sheet.h"
#include "features/circle/widgets/pick_title_sheet.h"
#include "features/circle/widgets/poll_composer_sheet.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "testing/fake_service/circle_routes.h"
#include "testing/pictures.h"
#include "ui/input/pointer.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {
namespace {

// The demo's texts are written as of this moment; the fixture's clock stands elsewhere.
constexpr const char* kDemoNow = "2026-12-28T08:00:00Z";

// Milliseconds since 1970, in whole seconds, or -1 for text GLib cannot parse. A time before 1970
// is negative too, so a caller testing for ms >= 0 passes over both.
std::int64_t isoMs(const std::string& text) {
  GDateTime* t = g_date_time_new_from_iso8601(text.c_str(), nullptr);
  if (!t) return -1;
  const std::int64_t ms = g_date_time_to_unix(t) * 1000;
  g_date_time_unref(t);
  return ms;
}

// The way back from isoMs: 1500 gives 1970-01-01T00:00:01Z, the rest of the second dropped. The
// result has the 20 characters restate looks for. The text is copied before GLib's buffer is
// freed.
std::string isoOf(std::int64_t ms) {
  GDateTime* t = g_date_time_new_from_unix_utc(ms / 1000);
  gchar* text = g_date_time_format(t, "%Y-%m-%dT%H:%M:%SZ");
  std::string out = text;
  g_free(text);
  g_date_time_unref(t);
  return out;
}

// Every time moved by the same step, and the service's address put in.
void restate(json& j, std::int64_t stepMs, const std::string& origin) {
  // Iterating an object visits its values, so keys stay as they are while nested values are
  // changed in place.
  if (j.is_object() || j.is_array()) {
    for (json& v : j) restate(v, stepMs, origin);
    return;
  }
  if (!j.is_string()) return;
  std::string s = j.get<std::string>();
  // The marker is seven characters long, so substr(7) keeps the path behind it: $ORIGIN/a.png
  // becomes the origin followed by /a.png.
  if (s.rfind("$ORIGIN", 0) == 0) {
    j = origin + s.substr(7);
  } else if (s.size() == 20 && s[4] == '-' && s[10] == 'T' && s.back() == 'Z') {
    // Text that has the shape of a time but does not parse gives -1 and is left alone.
    if (const std::int64_t ms = isoMs(s); ms >= 0) j = isoOf(ms + stepMs);
  }
}

// Runs the demo's circles behind the fake service, moved to the fixture's clock. A test brings a
// screen into the wanted state, settles it and compares it with a stored picture; window starts
// the next screen afresh.
class CircleGallery : public CircleScreensTest {
 protected:
  void SetUp() override {
    CircleScreensTest::SetUp();
    ui::mouseSeen().set(true);
    setCircleZoneForTest("UTC");
    state = json::parse(std::ifstream(std::string(BL_SOURCE_DIR) + "/testing/fixtures/demo/service/state.json"));
    // The base signed in "me"; the demo's own account takes over, the same user the circle routes
    // get below.
    signIn(state["account"]["user"]["id"]);
    // A copy, because restate changes it in place; state keeps the times as the file has them.
    json circles = state["circles"];
    // Whole days, so each message keeps its time of day.
    constexpr std::int64_t kDay = 86'400'000;
    // Division cuts towards zero, and the further day keeps the demo's moment from landing after
    // the clock. With the clock at 2025-06-15 15:06:40 the gap is -560.7 days, cut to -560, then
    // -561: the demo's 08:00 falls on 15 June at 08:00. Without that day it would be 16 June, in
    // the future.
    restate(circles, (clock->wallMs() - isoMs(kDemoNow)) / kDay * kDay - kDay, svc.origin());
    fake::installCircleRoutes(svc, circles, state["account"]["user"], [](const fake::RecordedRequest&) { return true; });
    const std::string img = std::string(BL_SOURCE_DIR) + "/testing/fake_service/fixtures/home/img/poster.png";
    // One local image answers for all picture paths, so the comparison does not hang on what the
    // demo's posters show.
    svc.on("GET", "/media/pictures/*").file(img, "image/png");
    svc.on("GET", "/svc/api/search/*").json({{"items", json::array()}});
  }
  void TearDown() override {
    setCircleZoneForTest(std::nullopt);
    CircleScreensTest::TearDown();
  }
  // Unmounts before resizing, so the old screen is not laid out again at the new size and its
  // state is gone. The caller must open a screen afterwards.
  void window(ui::Size size) {
    t.mount(ui::Nothing());
    t.pump();
    t.setWindow(size);
  }
  // Exchanges end while the clock moves frame by frame, then fades finish.
  void settle() {
    // Bounded, since an answer on hold never ends its exchange: 200 rounds of 16 ms move the clock
    // 3.2 seconds at most, then the picture can be taken with the request still open.
    for (int i = 0; i < 200 && ApiClient::exchangesUnderWay() > 0; ++i) {
      base::runUntil([] { return ApiClient::exchangesUnderWay() == 0; }, 20);
      clock->advance(16);
      t.pump();
    }
    // Runs even when nothing was under way, so each settle moves the clock by at least 30 x 50 =
    // 1500 ms.
    for (int i = 0; i < 30; ++i) {
      base::runUntil([] { return false; }, 2);
      clock->advance(50);
      t.pump();
    }
  }
  // Lets the clock run too, for the client's retries.
  bool settleUntil(const std::function<bool()>& done) {
    // Up to 100 steps of 500 ms, 50 seconds on the fake clock. pumpUntil would not do here: it
    // waits with the clock nearly still, and a retry's delay would not run out.
    for (int i = 0; i < 100 && !done(); ++i) {
      clock->advance(500);
      base::runUntil([] { return false; }, 5);
      t.pump();
    }
    settle();
    // Asked again after settling, so a state that only flashed by does not count.
    return done();
  }
  void picture(const std::string& name) {
    t.hoverOut();  // no tooltip of the last tap
    settle();
    // An EXPECT, so one differing picture does not keep the test from comparing the rest.
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/circles/" + name + ".png")) << name;
  }
  void tapKey(const std::string& key) { t.tap(ui::find::byKey(ui::Key(key))); }
  bool has(const std::string& key) { return t.exists(ui::find::byKey(ui::Key(key))); }
  std::string sized(ui::Size s) { return std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)); }
  void openFilmClub() {
    open(ui::make<CircleChatScreen>(CircleChatArgs{.circleId = 7, .name = "Film club"}));
    // Waits for a message's text, since the circle's name is handed in and says nothing about the
    // messages having arrived.
    ASSERT_TRUE(pumpUntil([&] { return shows("Saturday works for me."); }));
    settle();
  }
  // The demo as read from its file; tests take circle details straight from it.
  json state;
};

TEST_F(CircleGallery, TheInboxInTwoPanesAndInOne) {
  for (const ui::Size size : {ui::Size{1280, 720}, ui::Size{1920, 1080}}) {
    window(size);
    open(ui::make<CirclesScreen>());
    ASSERT_TRUE(pumpUntil([&] { return shows("Weekend watchers"); }));
    settle();
    picture("inbox-" + sized(size));
    tapKey("circle-row-7");
    ASSERT_TRUE(pumpUntil([&] { return shows("Saturday works for me."); }));
    settle();
    picture("inbox-film-club-" + sized(size));
  }
  window({800, 720});
  // Without the desktop flag the inbox keeps to one pane at any width; with it, 800 would be wide
  // enough for two.
  open(ui::make<CirclesScreen>(), false);
  ASSERT_TRUE(pumpUntil([&] { return shows("Weekend watchers"); }));
  settle();
  picture("inbox-800x720");
}

TEST_F(CircleGallery, TheInboxsOtherFaces) {
  // The answer is held back, so the skeleton stays up for as long as the picture needs.
  auto& held = svc.on("GET", "/svc/api/social/circles").json({{"items", json::array()}}).hold();
  open(ui::make<CirclesScreen>());
  // Makes sure the request is out, so the picture shows the inbox waiting for its answer.
  ASSERT_TRUE(reached("GET", "/svc/api/social/circles", 1));
  settle();
  picture("inbox-skeleton-1280x720");
  held.release();
  // The button alone could stand beside a filled list, so the missing row is checked as well.
  ASSERT_TRUE(pumpUntil([&] { return has("circles-new") && !has("circle-row-7"); }));
  settle();
  picture("inbox-empty-1280x720");

  window({1280, 720});
  svc.on("GET", "/svc/api/social/circles").status(500);
  open(ui::make<CirclesScreen>());
  // The client retries a 500 before it gives up, hence the wait that moves the clock.
  ASSERT_TRUE(settleUntil([&] { return has("circles-retry"); }));
  settle();
  picture("inbox-failed-1280x720");

  window({1280, 720});
  signOut();
  open(ui::make<CirclesScreen>());
  settle();
  picture("inbox-signed-out-1280x720");
}

TEST_F(CircleGallery, AChatWithEveryRowKindAndItsStrips) {
  openFilmClub();
  picture("chat-1280x720");
  // The desktop's menu at the pointer.
  t.tapAt(t.center(ui::find::text("Agreed, that ending!")), 3);
  ASSERT_TRUE(pumpUntil([&] { return shows("Copy text"); }));
  settle();
  picture("chat-menu-1280x720");
  // The menu has to be gone before the next tap, which aims at the message beneath it.
  t.sendKey("Escape");
  settle();
  t.tap(ui::find::text("Agreed, that ending!"));
  ASSERT_TRUE(pumpUntil([&] { return has("action-reply"); }));
  settle();
  picture("chat-actions-1280x720");
  tapKey("action-reply");
  ASSERT_TRUE(pumpUntil([&] { return has("composer-mode"); }));
  settle();
  picture("chat-reply-1280x720");
  tapKey("composer-attach");
  ASSERT_TRUE(pumpUntil([&] { return has("attach-poll"); }));
  settle();
  picture("chat-attach-1280x720");
  t.sendKey("Escape");
  settle();
  tapKey("composer-emoji");
  ASSERT_TRUE(pumpUntil([&] { return has("emoji-🍿"); }));
  settle();
  picture("chat-emoji-1280x720");
}

TEST_F(CircleGallery, TheChatsStates) {
  const char* messages = "/svc/api/social/circles/7/messages";
  // Replaces the demo's messages for this circle: first held for the loading state, then released
  // as an empty page.
  auto& held = svc.on("GET", messages).json(page({})).hold();
  open(ui::make<CircleChatScreen>(CircleChatArgs{.circleId = 7, .name = "Film club"}));
  ASSERT_TRUE(reached("GET", messages, 1));
  settle();
  picture("chat-loading-1280x720");
  held.release();
  ASSERT_TRUE(pumpUntil([&] { return shows("No messages yet"); }));
  settle();
  picture("chat-empty-1280x720");

  window({1280, 720});
  svc.on("GET", messages).status(500);
  // The circle's details fail along with its messages, so the whole chat is without an answer.
  svc.on("GET", "/svc/api/social/circles/7").status(500);
  open(ui::make<CircleChatScreen>(CircleChatArgs{.circleId = 7, .name = "Film club"}));
  ASSERT_TRUE(settleUntil([&] { return has("chat-retry"); }));
  settle();
  picture("chat-failed-1280x720");
}

TEST_F(CircleGallery, OneToOneChatsAndTheNudge) {
  // The id picks one of the demo's circles, the name is what the chat is opened with, and the last
  // field starts the picture's file name.
  struct Case {
    int id;
    const char* name;
    const char* picture;
  };
  for (const Case& k : {Case{14, "Femi Adeyemi", "chat-waiting"}, Case{13, "Eli Marsh", "chat-request"},
                        Case{8, "Chloé", "chat-pass"}, Case{11, "Salt and Cedar", "chat-nudge"}}) {
    window({1280, 720});
    open(ui::make<CircleChatScreen>(CircleChatArgs{.circleId = k.id, .name = k.name}));
    // No particular text is awaited here; settle alone gives the chat's exchanges time to end.
    settle();
    picture(std::string(k.picture) + "-1280x720");
  }
}

TEST_F(CircleGallery, TheFeedWithAGroupFoldedOut) {
  open(ui::make<CircleActivityScreen>());
  ASSERT_TRUE(pumpUntil([&] { return has("group-dara-watched"); }));
  settle();
  picture("activity-1280x720");
  // A group of several titles folds out when its sentence is tapped, where a group of one would
  // open its title.
  tapKey("group-dara-watched");
  settle();
  picture("activity-folded-out-1280x720");
}

// Each sheet over a page, as a dialog on the desktop and a bottom sheet narrow.
TEST_F(CircleGallery, EachSheetInBothForms) {
  const json detail = state["circles"]["details"]["7"];
  // Filled in by the builder below; a sheet needs the context of a mounted page to open over.
  ui::Context* page = nullptr;
  struct Sheet {
    const char* name;
    std::function<void(ui::Context&)> show;
  };
  const std::vector<Sheet> sheets = {
      {"settings-owner", [&](ui::Context& cx) { base::spawn(showCircleSettingsSheet(cx, CircleDetail::fromJson(detail))); }},
      {"settings-member",
       [&](ui::Context& cx) {
         json member = state["circles"]["details"]["9"];
         base::spawn(showCircleSettingsSheet(cx, CircleDetail::fromJson(member)));
       }},
      {"new-circle", [](ui::Context& cx) { base::spawn(showNewCircleSheet(cx)); }},
      {"pick-title", [](ui::Context& cx) { base::spawn(showPickTitleSheet(cx, tr("Share a title"))); }},
      {"poll-composer", [](ui::Context& cx) { base::spawn(showPollComposer(cx)); }},
  };
  // The desktop flag travels with the size: five sheets in two forms make ten pictures.
  for (const auto& [size, desktop] : {std::pair{ui::Size{1280, 720}, true}, std::pair{ui::Size{600, 900}, false}})
    for (const Sheet& s : sheets) {
      // Also clears away the sheet before, so each one rises over a fresh page.
      window(size);
      open(ui::Builder([&page](ui::Context& cx) {
             page = &cx;
             return ui::Box({.decoration = {.color = c(cx).background}}, ui::Center(ui::Text("Film club")));
           }),
           desktop);
      // The first frame runs the builder and sets page; before it the pointer is null or still
      // that of the page just unmounted.
      t.pump();
      s.show(*page);
      settle();
      picture(std::string(s.name) + "-" + sized(size));
    }
}

// The chat's own menus narrow: the actions sheet and the attach menu rise from the bottom.
TEST_F(CircleGallery, TheChatsMenusNarrow) {
  window({600, 900});
  // Both the narrow window and the cleared desktop flag are set, as for the sheets' second form.
  open(ui::make<CircleChatScreen>(CircleChatArgs{.circleId = 7, .name = "Film club"}), false);
  ASSERT_TRUE(pumpUntil([&] { return shows("Saturday works for me."); }));
  settle();
  picture("chat-600x900");
  t.tap(ui::find::text("Agreed, that ending!"));
  ASSERT_TRUE(pumpUntil([&] { return has("action-reply"); }));
  settle();
  picture("chat-actions-600x900");
  // Closes the actions sheet, which would otherwise lie over the composer's buttons.
  t.sendKey("Escape");
  settle();
  tapKey("composer-attach");
  ASSERT_TRUE(pumpUntil([&] { return has("attach-poll"); }));
  settle();
  picture("chat-attach-600x900");
  t.sendKey("Escape");
  settle();
  tapKey("composer-emoji");
  ASSERT_TRUE(pumpUntil([&] { return has("emoji-🍿"); }));
  settle();
  picture("chat-emoji-600x900");
}

}  // namespace
}  // namespace bl
