#pragma once
// A small stand-in for a view of the party screens that the moment cards show: a party chat
// row. It keeps the narrow shape the cards use, so the party screens' own view can take its place.

#include <optional>
#include <string>

#include "features/circle/data/circle_models.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl::party {

struct RecapChatRowOptions {
  CircleMessage message;
  bool own = false;
  ui::Color authorColor;
  ui::Color ownReactionColor;
};
// One chat line as the party sheet shows it; inert.
ui::Ref RecapChatRow(RecapChatRowOptions o);

}  // namespace bl::party
