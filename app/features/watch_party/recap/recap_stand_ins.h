#pragma once
// Small stand-ins for two views of the party screens that the moment cards show: an emoji
// with its sender's name tag, and a party chat row. Each keeps the narrow shape the cards use,
// so the party screens' own views can take their place.

#include <optional>
#include <string>

#include "features/circle/data/circle_models.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl::party {

// The name tag's text style of a floating reaction.
ui::TextStyle recapFloatNameStyle();
// The emoji at size 40 and, when the name is not empty, a name tag in the colour.
ui::Ref RecapFloat(const std::string& emoji, const std::string& name, ui::Color color);

struct RecapChatRowOptions {
  CircleMessage message;
  bool own = false;
  ui::Color authorColor;
  ui::Color ownReactionColor;
};
// One chat line as the party sheet shows it; inert.
ui::Ref RecapChatRow(RecapChatRowOptions o);

}  // namespace bl::party
