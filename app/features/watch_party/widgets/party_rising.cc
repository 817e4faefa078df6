#include "features/watch_party/widgets/party_rising.h"

#include "features/watch_party/widgets/party_float.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/transitions.h"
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

  ui::Ref build(ui::Context&) override {
    const PartyRisingOptions& o = view().options;
    ui::Ref face = ui::make<PartyFloat>(o.emoji, o.name, o.color);
    return ui::LayoutBuilder([t = _t, x = o.x, face](ui::Context&, const ui::Constraints& c) {
      const double height = c.biggest().height;
      return ui::AnimatedBuilder(ui::Listenable::of(t), [t, x, height, face](ui::Context&, const ui::Ref&) {
        const double v = t->value();
        const double opacity = v < 0.8 ? 1 : (1 - v) * 5;
        return ui::Stack({ui::Positioned({.left = x - 24, .bottom = 96 + 0.35 * v * height},
                                         ui::Opacity(std::clamp(opacity, 0.0, 1.0), face))});
      });
    });
  }

 private:
  ui::AnimationControllerRef _t;
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyRising::createState() const { return std::make_unique<PartyRisingState>(); }

}  // namespace bl::party
