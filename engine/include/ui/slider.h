#pragma once
// A horizontal slider: a rounded track with its played part, an optional
// secondary part (what is buffered) and a round thumb. A drag or a tap moves
// it; the owner keeps the value and passes it back in.
//
//   ui::Slider({.value = v, .secondary = buffered,
//               .onChanged = [&](double f) { setState([&] { v = f; }); },
//               .onChangeEnd = [&](double f) { seekTo(f); }})
//
// The thumb's centre runs from thumbRadius to width - thumbRadius, so the
// thumb never leaves the box.

#include <functional>
#include <optional>

#include "ui/canvas.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace ui {

// The value at x in a box of width, for a thumb of radius r; none when the
// box leaves no room for the thumb to move.
std::optional<double> sliderFractionAt(double x, double width, double thumbRadius);

struct SliderOptions {
  double value = 0;                 // 0..1
  std::optional<double> secondary;  // 0..1, painted between the played part and the rest
  double height = 44;
  double trackHeight = 3;
  double thumbRadius = 6.5;
  Color activeColor = Color::white;  // played part and thumb
  Color inactiveColor = Color::white.withOpacity(0.3);
  Color secondaryColor = Color::white.withOpacity(0.38);
  // Drawn over the track, under the thumb: the track's rectangle and the played fraction.
  std::function<void(Canvas&, const Rect& track, double played)> decorateTrack;
  // A press or drag began, the value moved, the pointer lifted.
  std::function<void(double)> onChangeStart, onChanged, onChangeEnd;
  // The gesture was taken away before the pointer lifted; without it, onChangeEnd hears it.
  std::function<void(double)> onChangeCancel;
};

Ref Slider(SliderOptions o);

}  // namespace ui
