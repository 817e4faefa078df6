#pragma once
// Progress marks: a value from 0 to 1 when the amount is known, none for work
// still running. A bar fills from the left or sweeps a segment across; a ring
// draws its arc from the top or turns a three-quarter arc.
//
//   ui::LinearProgress({.value = fraction, .color = brand, .track = brand.withOpacity(0.16)})
//   ui::CircularProgress({.size = 16, .color = ink, .strokeWidth = 2})   // a spinner

#include <cstdint>
#include <optional>

#include "ui/geometry.h"
#include "ui/view.h"

namespace ui {

struct LinearProgressOptions {
  std::optional<double> value;
  Color color;
  Color track = Color::transparent;
  double height = 4;
  std::int64_t periodMs = 1400;  // one sweep
};
// As wide as it is allowed.
Ref LinearProgress(LinearProgressOptions o, Key key = {});

struct CircularProgressOptions {
  std::optional<double> value;
  double size = 18;
  Color color;
  double strokeWidth = 2.5;
  std::int64_t periodMs = 1400;  // one turn
};
Ref CircularProgress(CircularProgressOptions o, Key key = {});

}  // namespace ui
