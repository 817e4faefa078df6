#pragma once
// The playback speeds the player offers, their row labels, the small dial
// each row of the speed panel leads with, and the hold that doubles the speed
// while the picture is held.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

inline constexpr std::array<double, 7> kSpeedLadder = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};

// "Normal" for 1.0, else "0.5x", "1.25x", "2.0x".
std::string speedLabel(double speed);
// The row of the ladder that shows as chosen for a rate (within 0.01).
bool speedSelected(double speed, double rate);

// A 24 × 24 dial whose needle points left at 0.5x and right at 2.0x.
ui::Ref SpeedDial(double speed, bool selected);

// Doubles the rate while held and gives the rate before back on release.
class SpeedHold {
 public:
  explicit SpeedHold(std::function<void(double rate)> setRate) : _setRate(std::move(setRate)) {}
  void held(bool down, double currentRate);

 private:
  std::function<void(double)> _setRate;
  std::optional<double> _heldRate;
};

}  // namespace bl
