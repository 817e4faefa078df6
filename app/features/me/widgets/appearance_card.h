#pragma once
// The appearance card: the app's looks as tiles with a painted miniature of
// the app in each, a "Match my device" tile, and the accent swatches. A tap
// restyles the whole app at once; the appearance preferences store and send it.
//
//   AppearanceCard()

#include <optional>
#include <string_view>

#include "core/theme/app_look.h"
#include "ui/canvas.h"
#include "ui/view.h"

namespace bl {

ui::Ref AppearanceCard();

// The colour of the "Default" swatch: the current look's brand, else the
// device-choice colour of the theme's brightness.
ui::Color defaultAccentSwatch(std::string_view lookId, Brightness theme);
// The miniature's mock button: the accent's dark-look colour when one is
// chosen, else the look's brand on dark looks and the house amber on light ones.
ui::Color previewButtonColour(const AppLook& look, std::optional<std::string_view> accentId);
// Tiles a line of the look grid holds at this width.
int lookGridColumns(double width);

}  // namespace bl
