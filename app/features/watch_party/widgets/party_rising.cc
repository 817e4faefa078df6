/*
 * Animates one reaction from mount to the end of its rise. A controller started at mount runs
 * once, and each tick wraps the same cached face in a new offset and opacity.
 */
#include "features/watch_party/widgets/party_rising.h"

#include <algorithm>

#include "features/watch_party/widgets/party_float.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/transitions.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl::party {

namespace {

class PartyRisingState : public ui::AnimatedState<PartyRising> {
 public:
  void initState() override {
    _t = ui::AnimationController::make({.durationMs = PartyRising::kRiseMs, .vsync = vsync()});
    _t->forward();
  }
  void dispose() override { _t.reset(); }
  void didUpdateView(const PartyRising& old) override {
    const PartyRisingOptions &a = old.options, &b = view().options;
    // Dropping the face makes the next build create it from the new options. A new height alone
    // keeps it, since the height only affects the movement.
    if (a.emoji != b.emoji || a.name != b.name || a.color != b.color) _face = nullptr;
  }

  ui::Ref build(ui::Context&) override {
    const PartyRisingOptions& o = view().options;
    // The face is built once and keeps its pixels in a layer of its own; each frame only moves
    // and fades it.
    if (!_face) _face = ui::RepaintBoundary(ui::make<PartyFloat>(o.emoji, o.name, o.color));
    return ui::AnimatedBuilder(
        _t,
        [t = _t.get(), height = o.height](ui::Context&, const ui::Ref& child) {
          // The value runs from 0 to 1. In an overlay 720 high, 0.5 gives a lift of 126 at full
          // opacity and 0.9 an opacity of 0.5. Both branches give 1 at 0.8, so the fade starts
          // without a jump.
          const double v = t->value();
          const double opacity = v < 0.8 ? 1 : (1 - v) * 5;
          return ui::Transform({.translate = {0, -0.35 * v * height}},
                               ui::Opacity(std::clamp(opacity, 0.0, 1.0), child));
        },
        _face);
  }

 private:
  ui::AnimationControllerRef _t;
  ui::Ref _face;
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyRising::createState() const { return std::make_unique<PartyRisingState>(); }

}  // namespace bl::party
