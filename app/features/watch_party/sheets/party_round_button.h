#pragma once
// The round icon button of the invite sheet and the waiting card: a filled
// circle 40 across (32 compact) with a white icon, its label as tooltip and name.

#include <functional>
#include <string>

#include "core/widgets/app_icon.h"
#include "ui/view.h"

namespace bl::party {

struct PartyRoundButtonOptions {
  std::string label;
  IconData icon;
  ui::Color fill;
  std::function<void()> onTap;
  bool compact = false;
  ui::Key key;
};

ui::Ref PartyRoundButton(PartyRoundButtonOptions o);

}  // namespace bl::party
