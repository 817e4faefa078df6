#pragma once
// The player's volume column: a speaker glyph over a slim vertical track
// filled from the bottom. With a change callback the track answers taps and
// vertical drags (its top is full volume); as a readout it adds the number
// and sits on a dark panel.
//
//   LevelColumnView({.value = volume, .onChanged = [&](double v) { setVolume(v); }})

#include <functional>

#include "ui/view.h"

namespace bl {

struct LevelColumnOptions {
  double value = 0;  // shown clamped to 0..1
  std::function<void(double)> onChanged;
  bool readout = false;
};

class LevelColumn : public ui::StatelessView {
 public:
  static constexpr double kTrackHeight = 148;
  explicit LevelColumn(LevelColumnOptions o) : options(std::move(o)) {}
  const LevelColumnOptions options;
  ui::Ref build(ui::Context& cx) const override;
};

ui::Ref LevelColumnView(LevelColumnOptions o);

// The level at a local y on the track.
double levelAtTrackY(double y);

}  // namespace bl
