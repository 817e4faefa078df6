#pragma once
// Test host of the download sheets: a themed root navigator with a snack-bar
// messenger, whose one page hands out its context.

#include "core/theme/app_theme.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/snack_bar.h"

namespace bl::test {

inline ui::Ref sheetHostPage(ui::Context*& cx) {
  return Themed(AppTheme::dark(), ui::make<ui::SnackBarMessenger>(ui::make<ui::Navigator>(ui::NavigatorOptions{
                                      .initialRoutes = {ui::pageRoute({.builder = [&cx](ui::Context&) {
                                        return ui::Builder([&cx](ui::Context& c) {
                                          cx = &c;
                                          return ui::Expand();
                                        });
                                      }})}})));
}

}  // namespace bl::test
