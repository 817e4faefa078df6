#pragma once
// The wiring room's rooms: one function a subsystem, each filling the doors
// that subsystem serves (its fills go into `fills`, which the room empties
// again for tests). app_wiring.cc calls them in the order of the start-up.
// A fill reads as one line: its body lives in the feature that may include
// both sides, or, where no feature may, beside the fill.

#include "base/observe/subscription.h"

namespace bl::wiring {

void session(base::Subscriptions& fills);
void watchProgress(base::Subscriptions& fills);
void shell(base::Subscriptions& fills);
void launch(base::Subscriptions& fills);
void titlePage(base::Subscriptions& fills);
void home(base::Subscriptions& fills);
void collection(base::Subscriptions& fills);
void search(base::Subscriptions& fills);
void browse(base::Subscriptions& fills);
void downloads(base::Subscriptions& fills);
void downloadsScreen(base::Subscriptions& fills);
void watchParty(base::Subscriptions& fills);
void voiceRoom(base::Subscriptions& fills);
void circles(base::Subscriptions& fills);
void games(base::Subscriptions& fills);
void cast(base::Subscriptions& fills);
void me(base::Subscriptions& fills);
void premium(base::Subscriptions& fills);
void recap(base::Subscriptions& fills);
void support(base::Subscriptions& fills);
void settings(base::Subscriptions& fills);
void amharic(base::Subscriptions& fills);

// Undoes what the rooms set outside `fills` (tests).
void unwireHosts();

}  // namespace bl::wiring
