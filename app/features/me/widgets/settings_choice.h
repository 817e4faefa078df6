#pragma once
// The choice pill of the settings cards: the chosen option's label and a
// chevron; a tap opens the anchored menu under it, and a picked value is
// handed on (a dismissed menu changes nothing). Also the labelled row that
// holds one, 52 high.
//
//   SettingsChoiceRow({.label = tr("Text encoding"), .value = code, .options = encodings, .onChanged = set})

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/liquid_menu.h"
#include "ui/view.h"

namespace bl {

struct SettingsChoiceOptions {
  std::string value;
  std::vector<MenuItem> options;
  std::function<void(std::string)> onChanged;
  // Ignores taps while a choice is being saved.
  bool busy = false;
  std::optional<double> maxWidth;
  // What a reader hears: the row's label.
  std::string semanticLabel;
};
ui::Ref SettingsChoice(SettingsChoiceOptions o, ui::Key key = {});

struct SettingsChoiceRowOptions {
  std::string label;
  std::string value;
  std::vector<MenuItem> options;
  std::function<void(std::string)> onChanged;
  // A line above the row.
  bool divider = false;
  bool busy = false;
};
ui::Ref SettingsChoiceRow(SettingsChoiceRowOptions o, ui::Key key = {});

// The 1 px line between a card's rows.
ui::Ref SettingsRowDivider(ui::Context& cx);

}  // namespace bl
