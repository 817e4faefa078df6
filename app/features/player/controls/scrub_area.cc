// The scrub bar of the clock row: played, buffered and marked parts, a thumb
// that seeks when it is let go (never while dragged), and the time bubble over
// the spot under the mouse.
#include <algorithm>
#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/player/controls/controls_state.h"
#include "features/player/controls/seek_runs.h"
#include "features/player/widgets/skip_marks.h"
#include "ui/decoration.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr double kBubbleWidth = 62;

double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// The left edge of a box centred over the thumb's spot, kept within the bar. On whole pixels: a box
// that follows the pointer then lays its rounded outline and its text from what was kept for them,
// instead of rasterising them again at each new fraction of a pixel.
double overThumb(double fraction, double radius, double width, double boxWidth) {
  if (width <= boxWidth) return 0;
  return std::round(std::clamp(radius + fraction * (width - 2 * radius) - boxWidth / 2, 0.0, width - boxWidth));
}

ui::Ref timeBubble(double fraction, double radius, std::int64_t atMs, double width) {
  return ui::Positioned(
      {.left = overThumb(fraction, radius, width, kBubbleWidth), .top = -18, .width = kBubbleWidth, .height = 24},
      ui::IgnorePointer(ui::Keyed(
          "player-seek-bubble",
          ui::Box({.decoration = {.color = ui::Color::black.withOpacity(0.82),
                                  .radius = ui::Radius(7),
                                  .border = ui::Border::all(ui::Color::white.withOpacity(0.16), 1)}},
                  ui::Center(ui::Text(formatClock(atMs),
                                      {.style = AppTypography::body(12.5, {.color = ui::Color::white, .weight = 700}),
                                       .maxLines = 1}))))));
}

constexpr double kPreviewWidth = 176;

// The frame under the spot, in a band above the time bubble.
ui::Ref scrubPreview(double fraction, double radius, double width, ui::Ref preview) {
  return ui::Positioned(
      {.left = overThumb(fraction, radius, width, kPreviewWidth), .top = -123, .width = kPreviewWidth, .height = 99},
      ui::IgnorePointer(ui::Keyed(
          "player-scrub-preview",
          ui::ClipRRect(ui::Radius(8),
                        ui::Box({.decoration = {.color = ui::Color::black,
                                                .radius = ui::Radius(8),
                                                .border = ui::Border::all(ui::Color::white.withOpacity(0.7), 1)}},
                                std::move(preview))))));
}

}  // namespace

std::optional<std::int64_t> PlayerControlsState::scrubTarget() const {
  const std::int64_t d = _src->duration();
  if (!_scrubValue || d <= 0) return std::nullopt;
  return std::llround(*_scrubValue * double(d));
}

// The drag's first move hides the other bars (the whole controls rebuild); the next ones move only
// what shows the dragged time.
void PlayerControlsState::moveScrub(double value) {
  if (!_scrubValue) {
    setState([&] { _scrubValue = value; });
    return;
  }
  _scrubValue = value;
  _clockTicks.notify();
}

void PlayerControlsState::scrubEnded(double value, std::int64_t durationMs) {
  _runs->endRuns();
  const std::int64_t target = std::llround(clamp01(value) * double(durationMs));
  base::spawn(base::launch([this, target, alive = _alive.guard()]() -> base::Task<> {
    const bool done = co_await _src->seekSafely(target);
    if (!alive || !done) co_return;
    if (o().onSeeked) o().onSeeked(target);
    if (!mounted()) co_return;
    setState([&] { _scrubValue.reset(); });
    wake();
  }));
}

// A reader hears the bar as "1:05 of 10:00" and moves it ten seconds a step, as the seek keys do.
ui::SemanticsOptions PlayerControlsState::scrubSemantics(std::int64_t duration) {
  const std::int64_t at = std::clamp<std::int64_t>(_src->position(), 0, std::max<std::int64_t>(duration, 0));
  auto said = [duration](std::int64_t ms) { return formatClock(ms) + " of " + formatClock(duration); };
  ui::SemanticsOptions o{.label = tr("Seek"), .value = said(at), .role = ui::SemanticsRole::slider};
  if (duration <= 0) return o;
  o.increasedValue = said(std::min(duration, at + 10000));
  o.decreasedValue = said(std::max<std::int64_t>(0, at - 10000));
  o.actions.increase = [this] { _runs->fromButton(10); };
  o.actions.decrease = [this] { _runs->fromButton(-10); };
  o.current = double(at) / 1000;
  o.minimum = 0;
  o.maximum = double(duration) / 1000;
  o.step = 10;
  return o;
}

ui::Ref PlayerControlsState::scrubArea(const AppColors& c) {
  const bool dragging = _scrubValue.has_value();
  const double radius = dragging ? 10 : 6.5;
  const std::int64_t duration = _src->duration();
  const double value = dragging       ? *_scrubValue
                       : duration > 0 ? clamp01(double(_src->position()) / double(duration))
                                      : 0.0;
  std::vector<MarkFraction> skips, footage;
  if (o().markers) {
    skips = SkipMarks::fractions(o().markers->skipRanges(duration), duration);
    footage = SkipMarks::fractions(o().markers->newFootageRanges(duration), duration);
  }
  ui::SliderOptions s{.value = value,
                      .height = 44,
                      .trackHeight = dragging ? 5.0 : 3.0,
                      .thumbRadius = radius,
                      .activeColor = c.ring,
                      .inactiveColor = ui::Color::white.withOpacity(0.3),
                      .secondaryColor = ui::Color::white.withOpacity(0.38)};
  if (duration > 0) s.secondary = clamp01(double(_src->buffer()) / double(duration));
  if (!skips.empty() || !footage.empty()) {
    s.decorateTrack = [skips, footage](ui::Canvas& canvas, const ui::Rect& track, double played) {
      SkipMarks::paint(canvas, track, skips, played);
      SkipMarks::paint(canvas, track, footage, played, SkipMarks::kNewFootageColor);
    };
  }
  s.onChanged = [this](double v) { moveScrub(v); };
  s.onChangeEnd = [this, duration](double v) { scrubEnded(v, duration); };
  s.onChangeCancel = [this](double) {
    if (mounted()) setState([&] { _scrubValue.reset(); });
  };
  ui::Ref bar = ui::Keyed("player-scrub", ui::Semantics(scrubSemantics(duration), ui::Slider(std::move(s))));

  return ui::LayoutBuilder([this, bar, radius, duration](ui::Context&, const ui::Constraints& k) {
    const double width = k.maxWidth;
    ui::Refs layers{bar};
    const std::optional<double> f = _scrubValue ? _scrubValue : _hoverFraction;
    if (f && duration > 0) {
      const std::int64_t at = std::llround(*f * double(duration));
      layers.push_back(timeBubble(*f, radius, at, width));
      if (ui::Ref preview = o().thumbnailFor ? o().thumbnailFor(at) : nullptr) {
        layers.push_back(scrubPreview(*f, radius, width, preview));
      }
    }
    auto hoverAt = [this, width, radius](const ui::PointerDetails& d) {
      std::optional<double> f = ui::sliderFractionAt(d.local.x, width, radius);
      if (f != _hoverFraction) {
        _hoverFraction = f;
        _clockTicks.notify();
      }
    };
    return ui::MouseRegion({.onExit =
                                [this](const ui::PointerDetails&) {
                                  if (!_hoverFraction) return;
                                  _hoverFraction.reset();
                                  _clockTicks.notify();
                                },
                            .onHover = hoverAt,
                            .opaque = false},
                           ui::Stack({.clip = false}, std::move(layers)));
  });
}

}  // namespace bl
