/*
 * Keeps the tween behind a Glide alive across rebuilds and rebuilds the child on its every tick.
 */
#include "features/home/widgets/glide.h"

#include "ui/animation/animated_state.h"
#include "ui/animation/implicit_tween.h"
#include "ui/animation/reduced_motion.h"

namespace bl {
namespace {

class GlideState : public ui::AnimatedState<Glide> {
 public:
  void initState() override {
    _value = std::make_unique<ui::ImplicitTween<double>>(view().o.target, vsync());
    _tick = _value->listen([this] { setState([] {}); });
  }
  void didUpdateView(const Glide& old) override {
    // A parent's rebuild with the same target leaves a running glide alone; a new duration or
    // curve takes effect with the next change of target.
    if (old.o.target == view().o.target) return;
    _value->retarget(view().o.target, view().o.snap ? 0 : ui::motionMs(view().o.durationMs), view().o.curve);
  }
  ui::Ref build(ui::Context&) override { return view().builder(_value->value()); }

 private:
  std::unique_ptr<ui::ImplicitTween<double>> _value;
  base::Subscription _tick;
};

}  // namespace

std::unique_ptr<ui::StateBase> Glide::createState() const { return std::make_unique<GlideState>(); }

}  // namespace bl
