#pragma once
// A reaction's emoji with its sender's name tag under it, in the sender's
// colour: what rises over the film and what the recap's moment cards show.

#include <string>

#include "ui/text.h"
#include "ui/view.h"

namespace bl::party {

class PartyFloat : public ui::StatelessView {
 public:
  PartyFloat(std::string emoji, std::string name, ui::Color color)
      : emoji(std::move(emoji)), name(std::move(name)), color(color) {}
  // The tag's text: the body face at 11, bold, near black.
  static ui::TextStyle nameStyle();
  const std::string emoji;
  const std::string name;
  const ui::Color color;
  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl::party
