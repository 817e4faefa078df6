#pragma once
// The settings tab's desktop form: the category list on the left (Up and Down
// step through it without wrapping) and the chosen category's cards on the
// right, keyed by the category so that switching starts its cards afresh.
//
//   SettingsPanes({.category = chosen, .onSelect = [&](SettingsCategory c) { choose(c); }, .children = cards})

#include <functional>
#include <string>

#include "core/widgets/app_icon.h"
#include "ui/view.h"

namespace bl {

enum class SettingsCategory { account, appearance, playback, downloads, privacy, library, about };
inline constexpr int kSettingsCategoryCount = 7;

// The untranslated label ("Account") and the icon.
std::string settingsCategoryLabel(SettingsCategory c);
const IconData& settingsCategoryIcon(SettingsCategory c);
// The category `delta` steps from c, or c itself past either end.
SettingsCategory settingsCategoryStep(SettingsCategory c, int delta);

struct SettingsPanesOptions {
  SettingsCategory category = SettingsCategory::account;
  std::function<void(SettingsCategory)> onSelect;
  ui::Refs children;
};
ui::Ref SettingsPanes(SettingsPanesOptions o);

}  // namespace bl
