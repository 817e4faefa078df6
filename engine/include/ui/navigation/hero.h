#pragma once
// Shared-element flights: a view tagged in two routes flies from its place in one to its place
// in the other while the route above comes in, and back again while it is popped.
//
//   ui::Hero({.tag = ui::Key("poster-" + id)}, Poster(title))        // on the card in a rail
//   ui::Hero({.tag = ui::Key("poster-" + id)}, Poster(title, large))  // on the detail page
//
// During the flight both tagged views are hidden and the upper route's one is shown above the
// navigator's routes, its rectangle moving between theirs with the upper route's animation.

#include "ui/animation/curves.h"
#include "ui/key.h"
#include "ui/view.h"

namespace ui {

struct HeroOptions {
  Key tag;
  // Emphasized decelerate: quick to leave, gentle to land.
  Curve curve = Cubic(0.05, 0.7, 0.1, 1.0);
};
Ref Hero(HeroOptions o, Ref child);

}  // namespace ui
