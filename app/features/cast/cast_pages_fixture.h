#pragma once
// Tests of the code pages: a signed-in viewer (ana@example.com) on a home page
// under the root navigator, the service's answers let in before each look.

#include "features/auth/test_viewer.h"
#include "features/cast/cast_screen_fixture.h"
#include "ui/text.h"

namespace bl {

class PairPageTest : public CastScreenTest {
 protected:
  void SetUp() override {
    CastScreenTest::SetUp();
    signIn("ana@example.com");
    mountPage([] { return ui::Text("Home"); });
    _root = &ui::Navigator::rootOf(t.one(ui::find::text("Home")));
  }
  void TearDown() override {
    test::signOutViewer();
    CastScreenTest::TearDown();
  }
  static void signIn(std::optional<std::string> email) {
    AuthUser user;
    user.id = "a";
    user.name = "Ana";
    user.email = std::move(email);
    AuthService::instance().setUser(std::make_shared<const AuthUser>(user));
  }
  ui::NavigatorState& root() { return *_root; }
  // Lets the service answer and the frames follow; a page's way in or out takes ms.
  void settleShown(std::int64_t ms = 0) {
    for (int i = 0; i < 4; ++i) {
      settle();
      t.pump();
    }
    if (ms == 0) return;
    t.pump(ms);
    settleShown();
  }
  void back() {
    root().pop();
    settleShown(400);
  }
  void wait(std::int64_t ms) {
    advance(ms);
    settleShown();
  }
  bool shown(const std::string& text) { return t.exists(ui::find::text(text)); }

 private:
  ui::NavigatorState* _root = nullptr;
};

}  // namespace bl
