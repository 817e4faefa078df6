#pragma once
// Cast screens' tests: the fake service with the den TV's events and commands, and
// one page on a real stage, themed, under a snack-bar messenger and a navigator.

#include "core/theme/app_theme.h"
#include "features/cast/data/cast_test_fixture.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {

class CastScreenTest : public CastTest {
 protected:
  void SetUp() override {
    CastTest::SetUp();
    svc.on("GET", "/svc/api/cast/devices/*/events").events();
    svc.on("POST", "/svc/api/cast/devices/den/command").json({{"seq", 4}});
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    CastController::resetForTest();
    CastTest::TearDown();
  }
  void mountPage(std::function<ui::Ref()> page) {
    auto first = ui::pageRoute({.builder = [page](ui::Context&) { return page(); }});
    t.mount(Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(
                                         ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {first}}))));
    t.pump();
  }

  ui::Tester t{{.size = {1280, 720}}};
};

}  // namespace bl
