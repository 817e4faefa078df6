#pragma once
// The last week of an extendable membership: the days counted down on a card
// whose button opens the Premium screen to extend. The bar is the home's place
// for it and takes no room while nothing is due.

#include "core/formats.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

ui::Ref PlanCountdownCard(const ExpiryNotice& notice);
// The card inside the margin while a notice is due; the home gives {16, 10, 16, 0}.
ui::Ref PlanExpiryBar(ui::Edges margin = {.left = 16, .top = 10, .right = 16});

}  // namespace bl
