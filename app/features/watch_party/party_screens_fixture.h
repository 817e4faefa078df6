/*
 * Runs the party screens in a test window against scripted answers instead of a real service.
 * SetUpWith resets the shared app state, signs the viewer in, scripts the party's calls and mounts
 * the home page; a test then opens screens from home(), feeds the event stream through events, and
 * calls settle() to let answers and frames through. TearDown undoes this in an order that takes
 * the views down before the state they read.
 */
#pragma once
// The party screens' tests: the loopback service answering a party's calls,
// a signed-in viewer "me", and a window with the root navigator over a home page.

#include <gtest/gtest.h>

#include "core/api/api_test_fixture.h"
#include "core/app_lifecycle.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_theme.h"
#include "features/auth/test_viewer.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/widgets/watch_together_button.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl::party {

class PartyScreensTest : public ApiClientTest {
 protected:
  void SetUp() override { SetUpWith(nullptr); }
  // With a view under "Home" on the home page.
  void SetUpWith(std::function<ui::Ref()> page) {
    // Set before mountHome(), whose route builder calls it; an empty function leaves just the
    // "Home" text.
    homePage = std::move(page);
    ApiClientTest::SetUp();
    AppLifecycle::resetForTest();
    AppStorage::resetForTest();
    PartyOfferCache::resetForTest();
    test::signInViewer("me");
    svc.on("*", "/svc/api/watch-party/*").json(base::Json::object());
    svc.on("GET", "/svc/api/watch-party/clock").json({{"now", 5000}});
    svc.on("POST", "/svc/api/watch-party/*/heartbeat").json({{"status", "live"}, {"member", true}});
    events = &svc.on("GET", "/svc/api/watch-party/*/events").events();
    mountHome();
  }
  void TearDown() override {
    // The tree goes first and open exchanges are settled, so no view is still waiting on an answer
    // when the caches, viewer and storage are reset.
    t.mount(ui::Nothing());
    t.pump();
    settleExchanges();
    PartyPlaySlots::clear();
    PartyOfferCache::resetForTest();
    test::signOutViewer();
    AppStorage::resetForTest();
    ApiClientTest::TearDown();
  }
  // The root navigator over the home page, afresh.
  void mountHome() {
    // Mounting nothing first drops the old navigator with its routes and states, so the new one
    // starts from the home route.
    t.mount(ui::Nothing());
    t.pump();
    auto home = ui::pageRoute({.builder = [this](ui::Context&) {
      return ui::Column({ui::Text("Home"), homePage ? homePage() : ui::Nothing()});
    }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {home}}))));
    t.pump();
  }
  ui::Context& home() { return t.one(ui::find::text("Home")); }
  bool shown(const std::string& text) { return t.exists(ui::find::text(text)); }
  std::size_t asked(const char* method, const std::string& path) { return svc.requests(method, path.c_str()).size(); }
  void settle() {
    // One answer can make a view ask again, so exchanges and frames alternate for six rounds, 6 ×
    // 16 = 96 ms of frame time.
    for (int i = 0; i < 6; ++i) {
      settleExchanges();
      t.pump(16);
    }
  }

  static base::Json member(const std::string& id, const std::string& name, bool premium = false, bool host = false) {
    return {{"id", id}, {"name", name}, {"premium", premium}, {"host", host}, {"present", true}};
  }

  // Back to the home page.
  void popAll() {
    ui::Navigator::rootOf(home()).popUntil([](const ui::Route& r) { return r.isFirst(); });
    t.pump(400);
    settle();
  }
  std::function<ui::Ref()> homePage;
  fake::EventStream* events = nullptr;
  ui::Tester t{{.size = {1280, 720}}};
};

}  // namespace bl::party
