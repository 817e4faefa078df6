#include "app_theme_root.h"

#include "core/theme/app_theme.h"
#include "core/theme/appearance_prefs.h"

namespace bl {

namespace {

class AppThemeRootState : public ui::State<AppThemeRoot> {
 public:
  void initState() override {
    _changes = AppearancePrefs::instance().listen([this] { setState(); });
  }
  void dispose() override { _changes = {}; }
  ui::Ref build(ui::Context&) override {
    const AppearancePrefs& prefs = AppearancePrefs::instance();
    // "system" paints with the dark look until the device's brightness reaches the engine.
    return AnimatedAppTheme(AppTheme::build(resolveLook(prefs.look()), prefs.accent()), view().child);
  }

 private:
  base::Subscription _changes;
};

}  // namespace

std::unique_ptr<ui::StateBase> AppThemeRoot::createState() const { return std::make_unique<AppThemeRootState>(); }

}  // namespace bl
