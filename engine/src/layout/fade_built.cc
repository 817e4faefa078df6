// FadeBuilt: a fade whose child leaves the tree once it has faded out.
#include <memory>

#include "base/async/alive.h"
#include "ui/animation/implicit.h"
#include "ui/element.h"
#include "ui/layout.h"
#include "ui/stage.h"

namespace ui {

namespace {

class FadeBuiltView final : public StatefulView {
 public:
  FadeBuiltView(FadeBuiltOptions o, Ref child) : o(std::move(o)), child(std::move(child)) {}
  const FadeBuiltOptions o;
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

class FadeBuiltState final : public State<FadeBuiltView> {
 public:
  void initState() override { _present = view().o.shown; }
  void didUpdateView(const FadeBuiltView&) override {
    if (view().o.shown) _present = true;
  }
  Ref build(Context&) override {
    const FadeBuiltOptions& o = view().o;
    // Fading out it takes no taps; the same wrapper either way keeps the child's state.
    Ref content = _present ? IgnorePointer(view().child, !o.shown) : o.standIn ? o.standIn : Nothing();
    // The one fade stays in place whatever it holds, so showing again starts from where it is.
    return AnimatedOpacity(o.shown ? 1.0 : 0.0, {.durationMs = o.durationMs, .onEnd = [this] { faded(); }},
                           std::move(content));
  }

 private:
  // A fade ends during a frame (or, taking no time, during a build): the child goes after it.
  void faded() {
    if (view().o.shown || !_present) return;
    context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
      if (alive && mounted() && !view().o.shown && _present) setState([&] { _present = false; });
    });
  }
  bool _present = false;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> FadeBuiltView::createState() const { return std::make_unique<FadeBuiltState>(); }

}  // namespace

Ref FadeBuilt(FadeBuiltOptions o, Ref child) { return make<FadeBuiltView>(std::move(o), std::move(child)); }

}  // namespace ui
