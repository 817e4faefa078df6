#pragma once
// The stream player screen on its fake engine while a signed-in viewer "me" is
// in party P1 on the loopback service (its clock reads 5000 at the start): the
// screen's party hook hands it the test's link (link()).

#include <optional>

#include "base/async/run_until.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "features/auth/test_viewer.h"
#include "features/player/stream/stream_test_host.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/party_session.h"

namespace bl::party {

class PartyStreamScreen : public bl::testing::StreamScreen {
 protected:
  void SetUp() override {
    StreamScreen::SetUp();
    AppLifecycle::resetForTest();
    AppStorage::resetForTest();
    test::signInViewer("me");
    svc.on("*", "/svc/api/watch-party/*").json(base::Json::object());
    svc.on("GET", "/svc/api/watch-party/clock").json({{"now", 5000}});
    svc.on("POST", "/svc/api/watch-party/P1/heartbeat").json({{"status", "live"}, {"member", true}});
    events = &svc.on("GET", "/svc/api/watch-party/P1/events").events();
    _hook = StreamScreenHooks::joinParty.fill([this](StreamPartyJoin) { return link(); });
  }
  void TearDown() override {
    if (leaving) {
      windowCommand("close");
      exitOf(*leaving);
      leaving.reset();
    }
    _hook = {};
    if (session) session->dispose();
    session.reset();
    settleExchanges();
    PartyPlaySlots::clear();
    test::signOutViewer();
    StreamScreen::TearDown();
    AppStorage::resetForTest();
  }
  // What the screen is handed when it joins the party.
  virtual StreamPartyLink link() = 0;

  void settle() {
    for (int i = 0; i < 6; ++i) {
      settleExchanges();
      t.pump(16);
    }
  }
  bool shown(const std::string& text) { return t.exists(ui::find::text(text)); }

  fake::EventStream* events = nullptr;
  std::shared_ptr<PartySession> session;
  std::optional<base::Task<std::optional<StreamPlayerExit>>> leaving;

 private:
  base::Subscription _hook;
};

}  // namespace bl::party
