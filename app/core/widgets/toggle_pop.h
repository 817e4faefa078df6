#pragma once
// The pop of a toggle: when the flag flips the control swells (turning on) or
// dips half as deep (turning off) and settles over 220 ms; a flip mid-pop
// carries on from the scale it stands at. The builder gets the animation value
// (0 off, 1 on) to blend colours with.
//
//   bl::TogglePop({.on = inList, .builder = [&](ui::Context& cx, double a) { return mark(a); }, .amount = 0.18})

#include <cstdint>
#include <functional>
#include <optional>

#include "base/observe/subscription.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/view.h"

namespace bl {

struct TogglePopOptions {
  bool on = false;
  std::function<ui::Ref(ui::Context&, double)> builder;
  double amount = 0.18;
  std::int64_t durationMs = 220;
};

class TogglePopView : public ui::StatefulView {
 public:
  explicit TogglePopView(TogglePopOptions o) : options(std::move(o)) {}
  const TogglePopOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref TogglePop(TogglePopOptions o);

class TogglePopState : public ui::AnimatedState<TogglePopView> {
 public:
  void initState() override;
  void didUpdateView(const TogglePopView& old) override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;
  double scale() const { return _scale; }

 private:
  void frame();

  ui::AnimationControllerRef _c;
  base::Subscription _ticks;
  double _scale = 1;
  double _p = 0;
  std::optional<double> _s0;
  double _r = 0;
};

}  // namespace bl
