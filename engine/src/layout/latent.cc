/*
 * Leaves a child unbuilt until it is first wanted, then hands it to FadeBuilt. On each build the
 * state asks the gate: it builds nothing, a hidden fade for one frame, or the fade as wanted. The
 * callback after that frame rebuilds, so the fade has a zero opacity to rise from.
 */
#include "ui/latent.h"

#include <memory>
#include <utility>

#include "ui/element.h"
#include "ui/layout.h"
#include "ui/stage.h"

namespace ui {

LatentGate::Pass LatentGate::pass(bool wanted, Context& cx, std::function<void()> rebuild) {
  const bool first = !_built;
  _built = true;
  if (!_live) {
    if (!wanted) return Pass::none;
    _live = true;
    // Wanted at its very first build, the child shows at once. Later hiding doesn't clear _live,
    // so it goes through the fade.
    if (!first) {
      _holding = true;
      cx.stage().scheduler().addPostFrameCallback([this, rebuild = std::move(rebuild), alive = _alive.guard()] {
        if (!alive) return;
        _holding = false;
        rebuild();
      });
    }
  }
  return _holding ? Pass::hidden : Pass::asWanted;
}

namespace {

class LatentFadeView final : public StatefulView {
 public:
  LatentFadeView(bool shown, Ref child) : shown(shown), child(std::move(child)) {}
  const bool shown;
  const Ref child;
  std::unique_ptr<StateBase> createState() const override;
};

class LatentFadeState final : public State<LatentFadeView> {
 public:
  Ref build(Context& cx) override {
    const auto pass = _gate.pass(view().shown, cx, [this] {
      if (mounted()) setState();
    });
    if (pass == LatentGate::Pass::none) return Nothing();
    return FadeBuilt({.shown = pass == LatentGate::Pass::asWanted && view().shown}, view().child);
  }

 private:
  LatentGate _gate;
};

std::unique_ptr<StateBase> LatentFadeView::createState() const { return std::make_unique<LatentFadeState>(); }

}  // namespace

Ref LatentFade(bool shown, Ref child) { return make<LatentFadeView>(shown, std::move(child)); }

}  // namespace ui
