#pragma once
// The chooser of a game's mix: chips for kind and source (decade and genre on
// demand) and a live count of the titles the mix holds.

#include <functional>
#include <string>

#include "features/games/data/game_mix.h"
#include "ui/view.h"

namespace bl {

struct MixPickerOptions {
  std::string slug;
  GameMix mix;
  std::function<void(GameMix)> onChanged;
  std::int64_t minimum = 5;
  // The action below the picker, given whether the mix is playable.
  std::function<ui::Ref(ui::Context&, bool playable)> action;
  double inset = 16;
};
ui::Ref MixPicker(MixPickerOptions o);

}  // namespace bl
