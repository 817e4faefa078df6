#pragma once
// The settings tab's desktop form: the category list on the left (Up and Down
// step through it without wrapping) and the chosen category's cards on the
// right, keyed by the category and the switch that brought them, so that
// switching starts its cards afresh.
//
//   SettingsPanes({.category = chosen, .onSelect = [&](SettingsCategory c) { choose(c); },
//                  .shown = chosen, .pane = SettingsPaneColumn(cards)})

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

// A category's cards, stacked, in the pane's column.
ui::Ref SettingsPaneColumn(ui::Refs children);

struct SettingsPanesOptions {
  SettingsCategory category = SettingsCategory::account;  // chosen in the list
  std::function<void(SettingsCategory)> onSelect;
  // What the pane shows: a SettingsPaneColumn of `shown`'s cards, keyed by `showing` (a pane
  // shown again under another number starts afresh).
  SettingsCategory shown = SettingsCategory::account;
  int showing = 0;
  ui::Ref pane;
  // The chosen category's pane while it waits to take the pane's place: laid out unseen and its
  // first card painted between frames, so a switch builds that card in one frame and the next
  // only shows it. None when settled.
  int comingAs = 0;
  ui::Ref coming;
};
ui::Ref SettingsPanes(SettingsPanesOptions o);

}  // namespace bl
