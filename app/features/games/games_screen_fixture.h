#pragma once
// Tests of the games' pages against the fake service: a signed-out viewer, a 1280x720 tester
// and a page mounted as the first route of a navigator.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/async/run_until.h"
#include "core/api/api_test_fixture.h"
#include "core/theme/app_theme.h"
#include "features/auth/auth_service.h"
#include "ui/navigation/navigator.h"
#include "ui/tester.h"
#include "ui/text.h"

namespace bl::test {

class GamesScreenFixture : public ApiClientTest {
 protected:
  void SetUp() override {
    ApiClientTest::SetUp();
    AuthService::resetForTest();
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    settleExchanges();
    AuthService::resetForTest();
    ApiClientTest::TearDown();
  }
  void signIn() {
    AuthUser user;
    user.id = "u1";
    AuthService::instance().setUser(std::make_shared<const AuthUser>(user));
  }
  void mountPage(std::function<ui::Ref()> page) {
    auto route = ui::pageRoute({.builder = [page = std::move(page)](ui::Context&) { return page(); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {route}})));
  }
  bool until(const std::function<bool()>& seen) {
    return base::runUntil([&] {
      t.pump(16);
      return seen();
    });
  }
  bool shows(const std::string& text) {
    return until([&] { return t.exists(ui::find::text(text)); });
  }

  ui::Tester t{{.size = {1280, 720}}};
};

}  // namespace bl::test
