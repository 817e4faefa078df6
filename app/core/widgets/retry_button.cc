/*
 * Draws a pill button that can run a plain callback, an asynchronous retry, or both. A press goes
 * from Tactile to press(), which marks the state busy, launches the task and clears the mark when
 * the task ends. build reads the busy and highlight flags to choose between label and spinner and
 * between the two borders.
 */
#include "retry_button.h"

#include "base/async/alive.h"
#include "base/async/quietly.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

class RetryButtonState : public ui::State<RetryButtonView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const RetryButtonOptions& o = view().options;
    const ui::Color fg = o.primary ? p.background : p.text;
    const ui::Ref content =
        _busy ? Spinner(16, fg, 1.8)
              : ui::Text(o.label, {.style = AppTypography::head(14, {.color = fg, .letterSpacing = 0, .weight = 600}),
                                   .maxLines = 1});
    ui::Ref pill =
        ui::Box({.height = 42,
                 .padding = ui::Insets::symmetric(26, 0),
                 .decoration = {.color = o.primary ? p.brand : p.card,
                                .radius = 999,
                                .border = _highlight ? ui::Border::all(p.ring, 2) : ui::Border::all(p.line, 1)},
                 .alignment = ui::Alignment::center},
                content);
    // The tap callback stays set during a retry; press() is what ignores the extra presses.
    return Tactile({.onTap = [this] { press(); },
                    .scale = 0.955,
                    .focusable = true,
                    .autofocus = o.autofocus,
                    .paintRing = false,
                    .onRingChange = [this](bool on) { setState([&] { _highlight = on; }); }},
                   ui::Row({.mainAxisSize = ui::MainAxisSize::min}, {std::move(pill)}));
  }

 private:
  void press() {
    if (_busy) return;
    const RetryButtonOptions& o = view().options;
    // This runs before the retry when both are given. With no retry the button never turns busy.
    if (o.onPressed) o.onPressed();
    if (!o.retry) return;
    // Set before the launch, so a retry that finishes at once cannot clear the flag first and
    // leave the button busy for good.
    setState([&] { _busy = true; });
    // The retry function is copied into the closure, as a rebuild may replace the options while it
    // runs.
    base::spawn(base::launch([this, guard = _alive.guard(), run = o.retry]() -> base::Task<void> {
      co_await base::quietly(run());
      // The guard is tested first because mounted() is a member call and needs the state to still
      // exist.
      if (guard && mounted()) setState([&] { _busy = false; });
    }));
  }

  bool _busy = false;
  bool _highlight = false;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> RetryButtonView::createState() const { return std::make_unique<RetryButtonState>(); }

ui::Ref RetryButton(RetryButtonOptions o) { return ui::make<RetryButtonView>(std::move(o)); }

}  // namespace bl
