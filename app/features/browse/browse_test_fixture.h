#pragma once
// Browse's page tests: a page on a themed navigator over the fake service, the
// fake clock moved a frame at a time, and the loop let run to the end on teardown.

#include <functional>
#include <string>

#include "base/async/run_until.h"
#include "core/theme/app_theme.h"
#include "features/home/data/home_test_fixture.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl {

class BrowsePageTest : public HomeDataTest {
 protected:
  void SetUp() override {
    HomeDataTest::SetUp();
    svc.on("*", "/svc/api/*").status(404).json({{"message", "no route"}});
  }
  void TearDown() override {
    t.mount(ui::Nothing());
    t.pump();
    svc.releaseAll();
    settleExchanges();
    HomeDataTest::TearDown();
  }
  void mountPage(std::function<ui::Ref()> page) {
    t.mount(Themed(AppTheme::dark(),
                   ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                       .initialRoutes = {ui::pageRoute({.builder = [page](ui::Context&) { return page(); }})}}))));
    t.pump();
  }
  // A frame at a time until the test holds (at most 5 s of real time).
  bool until(const std::function<bool()>& done) { return t.pumpUntil(done); }
  bool shows(const std::string& text) { return t.exists(ui::find::text(text)); }

  ui::Tester t{{.size = {1280, 720}}};
};

}  // namespace bl
