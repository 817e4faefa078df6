/*
 * Draws a horizontal slider and turns taps and horizontal drags on it into values from 0 to 1.
 * Building records the laid-out width; the gesture callbacks map the pointer's x through it, store
 * the result and report it. The drawn value comes from the owner's options, so the thumb follows a
 * gesture once new options carry the reported value. The painter then compares itself with the
 * previous one to limit the redraw.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>

#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"

namespace ui {

// The thumb's centre travels from thumbRadius to width - thumbRadius, so x is measured within that
// room: with width 220 and radius 10, x 60 gives (60 - 10) / 200 = 0.25, and x 3 clamps to 0.
std::optional<double> sliderFractionAt(double x, double width, double thumbRadius) {
  const double room = width - 2 * thumbRadius;
  // The negated test refuses a NaN room as well as zero or less, so the division below has a
  // positive divisor.
  if (!(room > 0)) return std::nullopt;
  return std::clamp((x - thumbRadius) / room, 0.0, 1.0);
}

namespace {

// std::clamp alone would let NaN through. Infinities become 0 too, even a positive one.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

class SliderPainter final : public Painter {
 public:
  explicit SliderPainter(SliderOptions o) : o(std::move(o)) {}
  const SliderOptions o;

  void paint(Canvas& canvas, Size size) const override {
    const double r = o.thumbRadius, h = o.trackHeight;
    const double room = std::max(0.0, size.width - 2 * r);
    const double played = clamp01(o.value);
    const Rect track{r, (size.height - h) / 2, room, h};
    const Radius round(h / 2);
    auto part = [&](double to, Color color) {
      if (to > 0) canvas.drawRRect({track.x, track.y, room * to, h}, round, {.color = color});
    };
    canvas.drawRRect(track, round, {.color = o.inactiveColor});
    if (o.secondary) part(clamp01(*o.secondary), o.secondaryColor);
    part(played, o.activeColor);
    if (o.decorateTrack) o.decorateTrack(canvas, track, played);
    canvas.drawCircle({r + room * played, size.height / 2}, r, {.color = o.activeColor});
  }

  bool shouldRepaint(const Painter& old) const override {
    // An empty size is enough to ask whether something changed: a moved end still yields a
    // rectangle, because of the margin around it.
    const std::optional<Rect> area = changedArea(old, {});
    return !area || !area->isEmpty();
  }

  // A moved thumb, played or buffered end changes only the stretch between where it was and is.
  std::optional<Rect> changedArea(const Painter& old, Size size) const override {
    const SliderOptions& a = static_cast<const SliderPainter&>(old).o;
    // Functions cannot be compared, so a track decoration in either painter means a full repaint.
    if (a.trackHeight != o.trackHeight || a.thumbRadius != o.thumbRadius || a.height != o.height ||
        a.activeColor != o.activeColor || a.inactiveColor != o.inactiveColor || a.secondaryColor != o.secondaryColor ||
        a.secondary.has_value() != o.secondary.has_value() || a.decorateTrack || o.decorateTrack)
      return std::nullopt;
    const double r = o.thumbRadius, h = o.trackHeight, room = std::max(0.0, size.width - 2 * r);
    double from = kInfinity, to = -kInfinity;
    // The stretch between two ends of a part, and all of the part while it is shorter than its
    // rounded ends (its shape changes with its length then).
    auto between = [&](double f0, double f1) {
      f0 = clamp01(f0), f1 = clamp01(f1);
      if (f0 == f1) return;
      const double x0 = room * std::min(f0, f1), x1 = room * std::max(f0, f1);
      from = std::min(from, x0 < h ? 0.0 : r + x0);
      to = std::max(to, r + x1);
    };
    between(a.value, o.value);
    if (o.secondary) between(*a.secondary, *o.secondary);
    if (from > to) return Rect{};
    // The margin takes in the thumb, or the track if it is thicker, plus one unit. With width 220,
    // radius 10 and track height 4, going from 0.30 to 0.31 spans 70 to 72, widened by 11 to 59 to
    // 83.
    const double margin = std::max(r, h / 2) + 1;
    return Rect::fromLTRB(from - margin, size.height / 2 - margin, to + margin, size.height / 2 + margin);
  }
};

// Keeps the value a gesture has reached, so its end reports where it stopped.
class SliderView final : public StatefulView {
 public:
  explicit SliderView(SliderOptions o) : o(std::move(o)) {}
  const SliderOptions o;
  std::unique_ptr<StateBase> createState() const override;
};

class SliderState final : public State<SliderView> {
 public:
  Ref build(Context&) override {
    return LayoutBuilder([this](Context&, const Constraints& c) {
      const SliderOptions& o = view().o;
      // An unbounded width is stored as 0, which leaves no room, so at() fails and gestures report
      // nothing.
      _width = c.hasBoundedWidth() ? c.maxWidth : 0;
      GestureOptions g{.behavior = HitBehavior::opaque};
      g.onTapUp = [this](const TapDetails& d) {
        if (!at(d.local.x)) return;
        call(view().o.onChangeStart);
        call(view().o.onChanged);
        call(view().o.onChangeEnd);
      };
      g.onHorizontalDragStart = [this](const DragStartDetails& d) {
        if (!at(d.local.x)) return;
        // Set only once the start gave a value, so the updates and end of a refused drag stay
        // silent.
        _dragging = true;
        call(view().o.onChangeStart);
        call(view().o.onChanged);
      };
      g.onHorizontalDragUpdate = [this](const DragUpdateDetails& d) {
        if (_dragging && at(d.local.x)) call(view().o.onChanged);
      };
      g.onHorizontalDragEnd = [this](const DragEndDetails&) { finish(false); };
      g.onHorizontalDragCancel = [this] { finish(true); };
      return GestureDetector(std::move(g),
                             CustomPaint({.painter = std::make_shared<SliderPainter>(o), .size = {_width, o.height}}));
    });
  }

 private:
  bool at(double x) {
    std::optional<double> f = sliderFractionAt(x, _width, view().o.thumbRadius);
    if (f) _value = *f;
    return f.has_value();
  }
  void call(const std::function<void(double)>& fn) {
    if (fn) fn(_value);
  }
  void finish(bool cancelled) {
    // Reading and clearing the flag in one step lets a drag finish once, even if both end and
    // cancel arrive. A cancel without onChangeCancel is reported as an end.
    if (!std::exchange(_dragging, false)) return;
    const SliderOptions& o = view().o;
    call(cancelled && o.onChangeCancel ? o.onChangeCancel : o.onChangeEnd);
  }
  double _width = 0;
  double _value = 0;
  bool _dragging = false;
};

std::unique_ptr<StateBase> SliderView::createState() const { return std::make_unique<SliderState>(); }

}  // namespace

Ref Slider(SliderOptions o) { return make<SliderView>(std::move(o)); }

}  // namespace ui
