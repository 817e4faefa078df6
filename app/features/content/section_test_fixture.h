#pragma once
// Tests of the title page's sections: a view mounted as the one page of a
// themed navigator with a snack-bar host, and frames pumped (with the loop
// run between them) until something holds.

#include <functional>

#include "base/async/run_until.h"
#include "core/theme/app_theme.h"
#include "features/shell/desktop_shell.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"
#include "ui/tester.h"

namespace bl::test {

// A fresh navigator each time, so no page of an earlier mount stays.
inline void mountPage(ui::Tester& t, std::function<ui::Ref(ui::Context&)> page, bool desktop) {
  t.mount(ui::Nothing());
  t.pump();
  auto route = ui::pageRoute({.builder = std::move(page)});
  t.mount(
      Themed(AppTheme::dark(), ui::make<DesktopShell>(desktop, ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(
                                                                   ui::NavigatorOptions{.initialRoutes = {route}})))));
  t.pump();
}

inline bool pumpUntil(ui::Tester& t, const std::function<bool()>& done, int frames = 400) {
  for (int i = 0; i < frames && !done(); ++i) {
    base::runUntil([] { return false; }, 5);
    t.pump(16);
  }
  return done();
}

}  // namespace bl::test
