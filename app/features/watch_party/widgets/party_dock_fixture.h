#pragma once
// The party panel's tests: the stream player screen on its fake engine while
// "me" is in party P1 on the loopback service, its chat the messages of
// circle 9. The screen's party hook hands it the dock of the test's session.

#include <gtest/gtest.h>

#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "features/auth/test_viewer.h"
#include "features/circle/data/circle_time.h"
#include "features/player/stream/stream_test_host.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/party_session.h"
#include "features/watch_party/widgets/party_dock.h"
#include "features/watch_party/widgets/party_stream_fixture.h"
#include "testing/pictures.h"
#include "ui/semantics_checks.h"

namespace bl::party {

class PartyDockTest : public PartyStreamScreen {
 protected:
  void SetUp() override {
    PartyStreamScreen::SetUp();
    setCircleZoneForTest("UTC");
  }
  void TearDown() override {
    PartyStreamScreen::TearDown();
    setCircleZoneForTest(std::nullopt);
  }
  StreamPartyLink link() override {
    return StreamPartyLink{.stop = [] {},
                           .dock =
                               [this](bool stacked, std::function<void()> close) {
                                 return ui::make<PartyDock>(session, stacked, std::move(close));
                               },
                           .place = streamPartyPlace};
  }

  static base::Json member(const std::string& id, const std::string& name, bool premium = false, bool host = false,
                           bool present = true) {
    return {{"id", id}, {"name", name}, {"premium", premium}, {"host", host}, {"present", present}};
  }
  // Me hosting Ann (premium) and Bob in circle 9.
  static base::Json party(const std::string& host = "me") {
    return {{"v", 1},
            {"status", "live"},
            {"hostId", host},
            {"circleId", 9},
            {"item", {{"contentId", 101}, {"title", "Film"}}},
            {"members", base::Json::array({member("me", "Me", true, host == "me"),
                                           member("ann", "Ann", true, host == "ann"), member("bob", "Bob")})}};
  }
  static base::Json message(std::int64_t id, const std::string& user, const std::string& body) {
    return {{"id", id},
            {"userId", user},
            {"author",
             {{"id", user},
              {"name", user == "me"    ? "Me"
                       : user == "ann" ? "Ann"
                                       : "Bob"}}},
            {"body", body},
            {"createdAt", "2026-12-29T09:07:00Z"}};
  }
  static base::Json page(base::Json items) { return {{"items", std::move(items)}, {"hasMore", false}}; }

  // The session joined with this state, then the screen playing the party's title at this window size.
  void openWith(const base::Json& state, ui::Size window = {1280, 720}) {
    svc.on("POST", "/svc/api/watch-party/P1/join").json({{"state", state}});
    session = PartySession::create("P1", "me");
    base::runUntil(session->start());
    t.setWindow(window);
    StreamPlayerArgs args = hls();
    args.contentId = 101;
    leaving.emplace(present(std::move(args)));
    opened();
    engine.send({{"type", "firstFrame"}});
    settle();
  }
  ui::Rect rectOf(const std::string& key) { return t.one(ui::find::byKey(ui::Key(key))).renderBox()->globalRect(); }
  void picture(const std::string& name) {
    t.pump(400);
    EXPECT_TRUE(testing_pictures::matches(t, "docs/pictures/party/" + name));
  }
};

}  // namespace bl::party
