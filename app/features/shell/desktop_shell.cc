/*
 * Publishes one wide-or-narrow flag to the views below and freezes it around picture-in-picture.
 * ScopeState checks the window's width against the breakpoint on each build, but while _held has a
 * value it publishes that instead. onPip starts the hold; it ends in build once the width gives
 * the held layout again, or else when the settle timer fires.
 */
#include "features/shell/desktop_shell.h"

#include <optional>

#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/i18n/tr.h"
#include "ui/media.h"

namespace bl {

bool DesktopShell::of(ui::Context& cx) {
  const auto* s = cx.dependOn<DesktopShell>();
  return s && s->wide;
}

std::string DesktopShell::tap(ui::Context& cx) { return of(cx) ? tr("Click") : tr("Tap"); }

namespace {

class ScopeView final : public ui::StatefulView {
 public:
  explicit ScopeView(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ScopeState final : public ui::State<ScopeView> {
 public:
  void initState() override { follow(); }
  void dispose() override {
    // The subscription and the timer both call back into this state, so neither may outlive it.
    _pip = {};
    _settle.cancel();
  }

  ui::Ref build(ui::Context& cx) override {
    // pipMode is a plain pointer that announces nothing, so a client connected after initState is
    // picked up at the next build.
    if (_followed != DesktopShell::pipMode) follow();
    const double width = ui::MediaQuery::of(cx).size.width;
    const bool wide = isDesktopWidth(width);
    // Held at 1280 wide, a shrink to 400 still publishes true, and a return to 1280 ends the hold
    // at once. If the window comes back at 800 instead, the hold lasts until the timer, and then
    // false is published.
    if (!_held) {
      _wide = wide;
    } else if (!inPip() && wide == *_held) {
      // The window is back to the size it had: the hold ends.
      endHold();
      _wide = wide;
    }
    return std::make_shared<const DesktopShell>(_held ? *_held : _wide, view().child);
  }

 private:
  bool inPip() const { return DesktopShell::pipMode && DesktopShell::pipMode->get(); }

  void follow() {
    _followed = DesktopShell::pipMode;
    _pip = {};
    if (!_followed) return;
    _pip = _followed->listen([this] { onPip(); });
    if (_followed->get()) _held = _wide;
  }

  void onPip() {
    if (inPip()) {
      _settle.cancel();
      // Re-entering during the settle time keeps the value from before the first entry.
      if (!_held) _held = _wide;
    } else if (_held) {
      _settle = base::Timer::once(DesktopShell::kPipSettleMs, [this] { setState([this] { endHold(); }); });
    }
    setState();
  }

  void endHold() {
    _held.reset();
    _settle.cancel();
  }

  bool _wide = true;
  std::optional<bool> _held;
  base::Value<bool>* _followed = nullptr;
  base::Subscription _pip;
  base::Timer _settle;
};

std::unique_ptr<ui::StateBase> ScopeView::createState() const { return std::make_unique<ScopeState>(); }

}  // namespace

ui::Ref DesktopShellScope(ui::Ref child) { return ui::make<ScopeView>(std::move(child)); }

}  // namespace bl
