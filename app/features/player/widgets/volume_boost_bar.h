#pragma once
// The volume bar of the player controls: a mute button and a short track whose
// first two thirds are the volume 0..100 % and whose last third boosts the
// loudness from 100 % to 200 % in steps of 5.
//
//   VolumeBoostBar({.volume = v, .boost = b, .onChanged = [&](VolumeLevels l) { ... },
//                   .onMute = ..., .onActivity = ..., .onHeld = ...})

#include <functional>
#include <string>

#include "ui/view.h"

namespace bl {

struct VolumeLevels {
  double boost = 100;  // percent, 100..200
  double volume = 1;   // 0..1
  bool operator==(const VolumeLevels&) const = default;
};

// The track fraction of a level; a boost above 100 rules over the volume.
double volumeFractionOf(double volume, double boost);
// The levels at a track fraction.
VolumeLevels volumeLevelsAt(double fraction);
// One step of delta along the track, never jumping over the split.
VolumeLevels nextVolumeLevels(double volume, double boost, double delta);
// "45%", or "Boost 150%" (with a warning when the limiter is unusable).
std::string spokenVolume(double volume, double boost, bool limited);

struct VolumeBoostBarOptions {
  double volume = 1;
  double boost = 100;
  // The last pointer was not touch: the mute button explains itself.
  bool tooltip = false;
  // The boost's limiter filter is usable; without it loud scenes may distort.
  bool limited = true;
  std::function<void(VolumeLevels)> onChanged;
  std::function<void()> onMute;
  std::function<void()> onActivity;
  // True when the first pointer goes down on the track, false when the last lifts.
  std::function<void(bool)> onHeld;
};

class VolumeBoostBar : public ui::StatelessView {
 public:
  explicit VolumeBoostBar(VolumeBoostBarOptions o) : options(std::move(o)) {}
  const VolumeBoostBarOptions options;
  ui::Ref build(ui::Context& cx) const override;
};

ui::Ref VolumeBoostBarView(VolumeBoostBarOptions o);

}  // namespace bl
