#pragma once
// The party's 32 emoji as a grid of 8 a row; a tap picks one. The party
// sheet's emoji panel draws it at 19, a message's picker at 20.

#include <functional>
#include <string>

#include "ui/text.h"
#include "ui/view.h"

namespace bl::party {

struct PartyEmojiGridOptions {
  std::function<void(const std::string& emoji)> onPick;
  double size = 19;
};
ui::Ref PartyEmojiGrid(PartyEmojiGridOptions o);

// One emoji cell: an equal share of its row, `height` high, a round ink of radius `ink`,
// announced as a button with the label.
ui::Ref PartyEmojiCell(const std::string& text, const std::string& label, double size, double height, double ink,
                       std::function<void()> onTap, ui::TextStyle style = {});

}  // namespace bl::party
