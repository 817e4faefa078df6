#pragma once
// What a view shows only on demand (a card's hover actions) is not built at all until it is first
// wanted. Wanted after the view's first build, it is built hidden for one frame, so an implicit
// fade starts from hidden as it would have had it been there all along.
//
//   switch (_gate.pass(hovered, cx, [this] { if (mounted()) setState(); })) { ... }
//   ui::LatentFade(hovered, actions)   // a FadeBuilt that costs nothing until first shown

#include <functional>

#include "base/async/alive.h"
#include "ui/view.h"

namespace ui {

class LatentGate {
 public:
  enum class Pass { none, hidden, asWanted };
  // rebuild is called after the frame that built the content hidden.
  Pass pass(bool wanted, Context& cx, std::function<void()> rebuild);

 private:
  bool _built = false, _live = false, _holding = false;
  base::AliveFlag _alive;
};

Ref LatentFade(bool shown, Ref child);

}  // namespace ui
