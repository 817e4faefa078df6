#pragma once
// The circle screens' tests: a chat, the inbox or the feed mounted in a real
// Tester over the fake service, on the fake clock.

#include <fstream>

#include "core/app_lifecycle.h"
#include "core/theme/app_theme.h"
#include "features/circle/chat/circle_chat_screen.h"
#include "features/circle/data/circle_test_fixture.h"
#include "features/shell/desktop_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {

using nlohmann::json;

inline json message(int id, const std::string& body, const std::string& user = "u2") {
  return {{"id", id},
          {"userId", user},
          {"author", {{"id", user}, {"name", "N" + user}}},
          {"body", body},
          {"createdAt", "2026-12-20T10:00:00Z"}};
}
inline json page(std::initializer_list<json> items, bool hasMore = false) {
  return {{"items", json(items)}, {"hasMore", hasMore}, {"seenBy", json::array()}};
}

class CircleScreensTest : public CircleTest {
 protected:
  static constexpr const char* kMessages = "/svc/api/social/circles/7/messages";
  void SetUp() override {
    CircleTest::SetUp();
    AppLifecycle::resetForTest();
    signIn("me");
    svc.on("*", "/svc/api/*").status(404);
    svc.on("GET", "/svc/api/social/circles/7")
        .json({{"id", 7}, {"name", "Film club"}, {"members", json::array({{{"id", "me"}}, {{"id", "u2"}}})}});
    svc.on("POST", "/svc/api/social/circles/7/read").json({{"ok", true}});
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    AppLifecycle::resetForTest();
    CircleTest::TearDown();
  }
  void open(ui::Ref screen, bool desktop = true) {
    auto route = ui::pageRoute({.builder = [screen](ui::Context&) { return screen; }});
    t.mount(Themed(AppTheme::dark(),
                   ui::make<DesktopShell>(desktop, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                       ui::NavigatorOptions{.initialRoutes = {route}})))));
  }
  void openChat() { open(ui::make<CircleChatScreen>(CircleChatArgs{.circleId = 7, .name = "Film club"})); }
  // Runs the loop and frames without moving the clock.
  // Cross-fades between the message area's states end within 20 frames.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      base::runUntil([] { return false; }, 5);
      t.pump();
    }
    for (int i = 0; i < 20; ++i) t.pump(16);
    if (!done()) ADD_FAILURE() << t.dumpSemantics();
    return done();
  }
  void runLoop() {
    for (int i = 0; i < 40; ++i) {
      base::runUntil([] { return false; }, 5);
      t.pump();
    }
  }
  // Lets the clock reach the next poll, then the exchanges it starts end.
  void nextPoll() {
    t.pump(5000);
    exchangesEnd();
    runLoop();
  }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }
  // A screen reader finds a node of that name.
  bool reads(const std::string& name) { return t.semanticsExists({.name = name}); }
  std::size_t reads() const { return svc.requests("GET", kMessages).size(); }

  ui::Tester t{{.size = {1280, 720}}};
};


}  // namespace bl
