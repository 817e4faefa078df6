/*
 * Asks the autoplay check first, then starts a one-second timer unless the answer is no. A blocked
 * card keeps its two buttons and has no timer. The timer and both buttons end in _finish, which
 * lets the first of them through and ignores the rest, so at most one callback runs per card. The
 * check itself is a replaceable function shared by the cards of the process.
 */
#include "features/player/widgets/auto_next_prompt.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/theme/app_typography.h"
#include "core/widgets/retry_button.h"
#include "features/player/data/player_prefs.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

class AutoNextPromptState final : public ui::State<AutoNextPromptView> {
 public:
  void initState() override {
    _seconds = view().options.seconds;
    base::spawn(_start());
  }
  void dispose() override { _timer.cancel(); }

  ui::Ref build(ui::Context&) override {
    const auto& o = view().options;
    ui::Refs lines = {ui::Text(_blocked ? tr("Next episode") : trf("Next episode in {0} seconds", {_seconds}),
                               {.style = AppTypography::body(16, {.color = ui::Color::white})})};
    if (_blocked) {
      lines.push_back(ui::Gap(4));
      lines.push_back(ui::Text(tr("Autoplay is off on mobile data"),
                               {.style = AppTypography::body(13, {.color = ui::Color::white.withOpacity(0.7)})}));
    }
    lines.push_back(ui::Gap(14));
    lines.push_back(
        ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
                {cancelButton(tr(o.cancelLabel)), RetryButton({.onPressed = [this] { _finish(view().options.onPlay); },
                                                               .label = tr("Play now"),
                                                               .autofocus = true,
                                                               .primary = true})}));
    return ui::Box({.padding = ui::Insets::all(16), .decoration = {.color = ui::Color(0xF2141414), .radius = 14}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(lines)));
  }

 private:
  ui::Ref cancelButton(std::string label) {
    return ui::MouseRegion(
        {.cursor = ui::MouseCursor::click},
        ui::GestureDetector(
            {.onTap = [this] { _finish(view().options.onCancel); }, .behavior = ui::HitBehavior::opaque},
            ui::Padding({.horizontal = 12, .vertical = 10},
                        ui::Text(std::move(label),
                                 {.style = AppTypography::body(14, {.color = ui::Color::white, .weight = 600})}))));
  }

  base::Task<> _start() {
    auto alive = _alive.guard();
    bool allowed = true;
    // A check that throws leaves allowed at true, so the countdown runs as if autoplay were
    // permitted.
    try {
      auto check = AutoNextPromptView::allowed()();
      allowed = co_await check;
    } catch (...) {
    }
    // The card can be removed, or a button pressed, while the check is pending. alive has to be
    // tested first, because the other two read a state that may be gone.
    if (!alive || !mounted() || _done) co_return;
    if (!allowed) {
      setState([this] { _blocked = true; });
      co_return;
    }
    // From 3 the ticks show 2, then 1, and the third tick plays, so 0 is not shown. A start of 1
    // or less plays on the first tick.
    _timer = base::Timer::periodic(1000, [this] {
      if (_seconds > 1) {
        setState([this] { --_seconds; });
      } else {
        _finish(view().options.onPlay);
      }
    });
  }

  // _done is set before fn runs, so a second tap, or a callback that leads back here, does
  // nothing. An empty callback still ends the countdown.
  void _finish(const std::function<void()>& fn) {
    if (_done) return;
    _done = true;
    _timer.cancel();
    if (fn) fn();
  }

  int _seconds = 3;
  base::Timer _timer;
  bool _done = false;
  bool _blocked = false;
  base::AliveFlag _alive;
};

}  // namespace

std::function<base::Task<bool>()>& AutoNextPromptView::allowed() {
  static std::function<base::Task<bool>()> check = [] { return autoplayAllowedNow(); };
  return check;
}

std::unique_ptr<ui::StateBase> AutoNextPromptView::createState() const {
  return std::make_unique<AutoNextPromptState>();
}

ui::Ref AutoNextPrompt(AutoNextPromptOptions o) { return ui::make<AutoNextPromptView>(std::move(o)); }

}  // namespace bl
