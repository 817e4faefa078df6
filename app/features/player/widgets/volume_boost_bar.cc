/*
 * Puts volume and boost on one track: the first two thirds cover volume 0 to 1, the last third
 * boost 100 to 200. The free functions convert between levels and track fractions, and the
 * painter, pointer, screen reader and step handling share them. The bar keeps no level of its own:
 * it draws the options it was given and reports new levels through onChanged, so the owner must
 * pass them back for the thumb to move. TrackState holds just the pointers that are down.
 */
#include "features/player/widgets/volume_boost_bar.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/i18n/tr.h"
#include "core/widgets/app_icon.h"
#include "features/player/widgets/player_glyphs.h"
#include "ui/canvas.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/gestures/press_recognizers.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

constexpr double kSplit = 2.0 / 3.0;
// Rounding can leave a level a hair beside the split; within this distance it counts as being on
// it.
constexpr double kTolerance = 1e-6;
constexpr double kInset = 7;  // the thumb's radius, on each side
constexpr double kTrackWidth = 96, kTrackHeight = 36;
constexpr double kMuted = 0.001;
constexpr double kStep = 0.05;  // a key or a reader moves the track this far
constexpr ui::Color kBoostRed{0xFFEF4444};

// Non-finite input becomes 0, infinity included; std::clamp alone would let NaN through.
double clamp01(double v) { return std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0); }

class VolumeTrackPainter final : public ui::Painter {
 public:
  explicit VolumeTrackPainter(double fraction) : fraction(fraction) {}
  const double fraction;

  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const double w = size.width, y = size.height / 2;
    // The thumb's centre travels from 7 to width - 7, so it is not cut off at the ends. At width
    // 96 that is 82 units, and the split falls at about 61.7.
    const double c = kSplit * (w - 2 * kInset) + kInset;
    const double t = fraction * (w - 2 * kInset) + kInset;
    auto line = [&](double a, double b, ui::Color color) {
      // An empty stretch is skipped, since its round caps would still leave a dot.
      if (a < b)
        canvas.drawLine(
            {a, y}, {b, y},
            {.color = color, .style = ui::PaintStyle::stroke, .strokeWidth = 4, .cap = ui::StrokeCap::round});
    };
    // Both faint stretches come first, so the filled part covers them up to the thumb.
    line(kInset, c, ui::Color::white.withOpacity(0.3));
    line(c, w - kInset, kBoostRed.withOpacity(0.45));
    if (t > c) {
      line(kInset, c, ui::Color::white);
      line(c, t, kBoostRed);
    } else {
      line(kInset, t, ui::Color::white);
    }
    canvas.drawCircle({t, y}, kInset, {.color = t > c ? kBoostRed : ui::Color::white});
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    return static_cast<const VolumeTrackPainter&>(old).fraction != fraction;
  }
};

// Follows the first pointer that goes down; a second finger neither moves the
// level nor ends the hold.
class Track final : public ui::StatefulView {
 public:
  Track(std::function<void(double)> at, std::function<void(bool)> held, ui::Ref child)
      : at(std::move(at)), held(std::move(held)), child(std::move(child)) {}
  const std::function<void(double)> at;
  const std::function<void(bool)> held;
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class TrackState final : public ui::State<Track> {
 public:
  ui::Ref build(ui::Context&) override {
    return ui::Listener({.behavior = ui::HitBehavior::opaque,
                         .onDown = [this](const ui::PointerDetails& d) { press(d); },
                         .onMove = [this](const ui::PointerDetails& d) { move(d); },
                         .onUp = [this](const ui::PointerDetails& d) { lift(d); },
                         .onCancel = [this](const ui::PointerDetails& d) { lift(d); }},
                        view().child);
  }

 private:
  void press(const ui::PointerDetails& d) {
    if (!mounted() || !(d.buttons & ui::kPrimaryButton)) return;
    // Checked before the insert, so the hold is announced once, for the first pointer down.
    if (_down.empty() && view().held) view().held(true);
    _down.insert(d.pointer);
    // If the followed finger lifts while another stays down, the other one does not take over; the
    // next new press does.
    if (_followed < 0) _followed = d.pointer;
    // The level is set on the press itself, so a plain tap works without any movement.
    if (d.pointer == _followed && view().at) view().at(d.local.x);
  }
  void move(const ui::PointerDetails& d) {
    if (mounted() && d.pointer == _followed && view().at) view().at(d.local.x);
  }
  void lift(const ui::PointerDetails& d) {
    // A pointer whose press was turned away, for instance from another mouse button, is not in the
    // set and cannot end a hold.
    if (!_down.erase(d.pointer)) return;
    if (d.pointer == _followed) _followed = -1;
    // The hold ends with the last pointer, not with the followed one.
    if (_down.empty() && mounted() && view().held) view().held(false);
  }
  std::set<int> _down;
  // The value -1 means that no pointer is followed, which relies on pointer ids not being
  // negative.
  int _followed = -1;
};

std::unique_ptr<ui::StateBase> Track::createState() const { return std::make_unique<TrackState>(); }

}  // namespace

double volumeFractionOf(double volume, double boost) {
  // Above 100 the boost alone sets the place and volume is ignored: 150 lands halfway through the
  // last third, at about 0.833. Below, volume 0.5 gives about 0.333.
  if (boost > 100) return kSplit + (boost - 100) / 100 * (1 - kSplit);
  return clamp01(volume) * kSplit;
}

VolumeLevels volumeLevelsAt(double fraction) {
  const double f = clamp01(fraction);
  // The last third moves in twenty steps of 5: 0.8 is 0.4 of the way, step 8, boost 140. Just past
  // the split it rounds to step 0, so the boost stays at 100 for a short way.
  if (f > kSplit) return {.boost = 100 + 5 * std::round((f - kSplit) / (1 - kSplit) * 20), .volume = 1.0};
  return {.boost = 100, .volume = f / kSplit};
}

VolumeLevels nextVolumeLevels(double volume, double boost, double delta) {
  const double f = volumeFractionOf(volume, boost);
  double x = f + delta;
  // A step that would cross the split stops on it: volume 0.95 plus 0.05 of the track gives volume
  // 1 at boost 100, and the next step up gives 115. The tolerance lets a level resting on the
  // split move off again.
  if ((f < kSplit - kTolerance && x > kSplit) || (f > kSplit + kTolerance && x < kSplit)) x = kSplit;
  return volumeLevelsAt(x);
}

std::string spokenVolume(double volume, double boost, bool limited) {
  if (boost <= 100) return std::to_string(int(std::round(volume * 100))) + "%";
  return trf("Boost {0}%{1}", {int(std::round(boost)), std::string(limited ? "" : ", loud scenes may distort")});
}

namespace {
// The track is read as one slider whose steps are the keys' steps.
ui::SemanticsOptions trackSemantics(const VolumeBoostBarOptions& o) {
  // Worked out in advance because the slider announces the value a step would lead to, not just
  // the present one.
  const VolumeLevels up = nextVolumeLevels(o.volume, o.boost, kStep),
                     down = nextVolumeLevels(o.volume, o.boost, -kStep);
  // The target level is fixed at build time, so a second step goes further only after a rebuild
  // with the new level.
  auto step = [activity = o.onActivity, onChanged = o.onChanged](VolumeLevels to) {
    return [activity, onChanged, to] {
      if (activity) activity();
      if (onChanged) onChanged(to);
    };
  };
  // The number is the place on the track, while the text speaks the level: volume 0.5 reads as 50%
  // but stands at 33.3. The step of 5 is on that same track scale.
  return {.label = tr("Volume"),
          .value = spokenVolume(o.volume, o.boost, o.limited),
          .increasedValue = spokenVolume(up.volume, up.boost, o.limited),
          .decreasedValue = spokenVolume(down.volume, down.boost, o.limited),
          .role = ui::SemanticsRole::slider,
          .actions = {.increase = step(up), .decrease = step(down)},
          .current = std::round(volumeFractionOf(o.volume, o.boost) * 1000) / 10,
          .minimum = 0,
          .maximum = 100,
          .step = kStep * 100};
}
}  // namespace

ui::Ref VolumeBoostBar::build(ui::Context&) const {
  const VolumeBoostBarOptions& o = options;
  // A volume of practically zero also counts as muted, so a rounding remainder does not show a
  // wave.
  const bool muted = o.volume <= kMuted;
  const bool boosted = o.boost > 100;
  // Copied because the closures below are called after this build has returned.
  auto activity = o.onActivity;
  ui::Ref glyph = AppIcon(PlayerGlyphs::speaker(muted             ? 0
                                                : o.volume >= 0.5 ? 2
                                                                  : 1),
                          {.size = 22, .stroke = 1.8, .color = boosted ? kBoostRed : ui::Color::white});
  ui::Ref mute =
      ui::MouseRegion({.cursor = ui::MouseCursor::click}, ui::GestureDetector({.onTap =
                                                                                   [activity, onMute = o.onMute] {
                                                                                     if (activity) activity();
                                                                                     if (onMute) onMute();
                                                                                   },
                                                                               .behavior = ui::HitBehavior::opaque},
                                                                              ui::Padding({.all = 5}, glyph)));
  mute = ui::Semantics({.label = muted ? "Unmute" : "Mute", .role = ui::SemanticsRole::button}, mute);
  if (o.tooltip) {
    std::string tip = muted ? "Unmute" : "Mute";
    if (boosted && !o.limited) tip += " \u2014 loud scenes may distort";
    mute = ui::Tooltip({.message = tip}, mute);
  }
  // Undoes the painter's inset: x = 7 is 0, x = 48 is 0.5, which is volume 0.75, and x = 89 is 1.
  // Drags beyond the ends are clamped in volumeLevelsAt. The width must match the size given to
  // the painter below, or the thumb would drift from the finger.
  auto at = [activity, onChanged = o.onChanged](double x) {
    if (activity) activity();
    if (onChanged) onChanged(volumeLevelsAt((x - kInset) / (kTrackWidth - 2 * kInset)));
  };
  ui::GestureOptions claim{.behavior = ui::HitBehavior::opaque};
  // Track reads its pointers through a Listener, so this recognizer is what represents the track
  // in the gesture arena.
  claim.custom = [](ui::GestureArenaManager& arena) {
    std::vector<std::unique_ptr<ui::GestureRecognizer>> out;
    out.push_back(std::make_unique<ui::PressClaimRecognizer>(&arena));
    return out;
  };
  ui::Ref track =
      ui::Keyed("volume-track",
                ui::GestureDetector(std::move(claim),
                                    ui::make<Track>(at, o.onHeld,
                                                    ui::CustomPaint({.painter = std::make_shared<VolumeTrackPainter>(
                                                                         volumeFractionOf(o.volume, o.boost)),
                                                                     .size = {kTrackWidth, kTrackHeight}}))));
  // The inner semantics are excluded so that a screen reader meets one slider here.
  track = ui::Semantics(trackSemantics(o), ui::ExcludeSemantics(track));
  return ui::Row({.mainAxisSize = ui::MainAxisSize::min}, {mute, track});
}

ui::Ref VolumeBoostBarView(VolumeBoostBarOptions o) { return ui::make<VolumeBoostBar>(std::move(o)); }

}  // namespace bl
