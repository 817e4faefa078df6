// FadeBuilt: a fade whose child leaves the tree once it has faded out. Fading out it shows the
// child as last shown, so the child a hidden one is given is not used (it may be none).
#include <memory>

#include "base/async/alive.h"
#include "ui/animation/implicit.h"
#include "ui/element.h"
#include "ui/idle_work.h"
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
    if (view().o.shown) _present = true, _leaving = {};
  }
  Ref build(Context&) override {
    const FadeBuiltOptions& o = view().o;
    // Fading out, the child stays as last shown: hiding it builds nothing below.
    if (o.shown || !_present) _last = _present ? view().child : nullptr;
    // Fading out it takes no taps; the same wrapper either way keeps the child's state.
    Ref content = _present ? IgnorePointer(_last, !o.shown) : o.standIn ? o.standIn : Nothing();
    // The one fade stays in place whatever it holds, so showing again starts from where it is.
    return AnimatedOpacity(o.shown ? 1.0 : 0.0, {.durationMs = o.durationMs, .onEnd = [this] { faded(); }},
                           std::move(content));
  }

 private:
  // A fade ends during a frame (or, taking no time, during a build): the child goes after it. One
  // hidden at once leaves in an idle turn, torn down there: many hidden together (every card's
  // actions) would otherwise pay all their teardowns in the next frame.
  void faded() {
    if (view().o.shown || !_present) return;
    if (view().o.durationMs > 0) {
      context().stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
        if (alive && gone()) setState([&] { _present = false; });
      });
      return;
    }
    _leaving = IdleWork::post([this, alive = _alive.guard()] {
      if (alive && gone()) leaveNow();
      return false;
    });
  }
  bool gone() const { return mounted() && !view().o.shown && _present; }
  void leaveNow() {
    _present = false;
    auto& self = static_cast<Element&>(context());
    self.rebuild();
    self.owner()->flushRelinks();
  }
  bool _present = false;
  Ref _last;
  base::Subscription _leaving;
  base::AliveFlag _alive;
};

std::unique_ptr<StateBase> FadeBuiltView::createState() const { return std::make_unique<FadeBuiltState>(); }

}  // namespace

Ref FadeBuilt(FadeBuiltOptions o, Ref child) { return make<FadeBuiltView>(std::move(o), std::move(child)); }

}  // namespace ui
