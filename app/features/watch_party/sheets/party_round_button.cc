/*
 * Nests a coloured disc with its icon inside the tap handling and that inside the tooltip, so the
 * disc itself holds no behaviour.
 */
#include "features/watch_party/sheets/party_round_button.h"

#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {

ui::Ref PartyRoundButton(PartyRoundButtonOptions o) {
  const double size = o.compact ? 32 : 40;
  ui::Ref disc =
      ui::Box({.width = size, .height = size, .decoration = {.color = o.fill, .shape = ui::Shape::circle}},
              ui::Center(AppIcon(o.icon, {.size = o.compact ? 15.0 : 18.0, .stroke = 2, .color = ui::Color::white})));
  // Just the handler is moved out of the options; the label is read twice.
  return ui::Tooltip({.message = o.label},
                     Tactile({.onTap = std::move(o.onTap), .scale = 0.92, .semanticLabel = o.label}, disc, o.key));
}

}  // namespace bl::party
