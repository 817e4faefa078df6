/*
 * Listens to the stored preference and to the desktop's colour scheme, and asks for a rebuild when
 * a change in either matters. Neither callback carries a value: build reads the current look and
 * accent afresh, and shownLook resolves the id at that moment.
 */
#include "app_theme_root.h"

#include "core/theme/app_theme.h"
#include "core/theme/appearance_prefs.h"
#include "platform/color_scheme/color_scheme.h"

namespace bl {

namespace {

class AppThemeRootState : public ui::State<AppThemeRoot> {
 public:
  void initState() override {
    _changes = AppearancePrefs::instance().listen([this] { setState(); });
    platform::DesktopColorScheme& desktop = platform::DesktopColorScheme::instance();
    _desktop = desktop.listen([this] {
      // Under a fixed look the desktop's setting does not enter into shownLook, so a rebuild would
      // change nothing.
      if (AppearancePrefs::instance().look() == kSystemLook) setState();
    });
    base::spawn(desktop.follow());
  }
  void dispose() override {
    // Both callbacks capture this, so the subscriptions are dropped when the state is disposed of.
    _changes = {};
    _desktop = {};
  }
  ui::Ref build(ui::Context&) override {
    const AppearancePrefs& prefs = AppearancePrefs::instance();
    return AnimatedAppTheme(AppTheme::build(shownLook(prefs.look()), prefs.accent()), view().child);
  }

 private:
  base::Subscription _changes, _desktop;
};

}  // namespace

const AppLook& shownLook(std::string_view lookId) {
  if (lookId == kSystemLook)
    return platform::DesktopColorScheme::instance().prefersLight() ? AppLook::light : AppLook::dark;
  return resolveLook(lookId);
}

std::unique_ptr<ui::StateBase> AppThemeRoot::createState() const { return std::make_unique<AppThemeRootState>(); }

}  // namespace bl
