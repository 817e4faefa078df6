/*
 * Checks the labels and row matching over the whole ladder, then the sequence of rates a hold
 * sends out.
 */
#include "features/player/widgets/speed_dial.h"

#include <gtest/gtest.h>

#include <vector>

namespace bl {
namespace {

TEST(Speeds, LabelsAndTheChosenRow) {
  std::vector<std::string> labels;
  for (double s : kSpeedLadder) labels.push_back(speedLabel(s));
  EXPECT_EQ(labels, (std::vector<std::string>{"0.5x", "0.75x", "Normal", "1.25x", "1.5x", "1.75x", "2.0x"}));
  std::vector<double> chosen;
  // 1.005 is on no row but within 0.01 of 1.0, so that row is chosen.
  for (double rate : {1.25, 1.005}) {
    for (double s : kSpeedLadder) {
      if (speedSelected(s, rate)) chosen.push_back(s);
    }
  }
  EXPECT_EQ(chosen, (std::vector<double>{1.25, 1.0}));
}

TEST(SpeedHold, DoublesWhileHeldAndGivesTheRateBack) {
  std::vector<double> rates;
  SpeedHold hold([&](double r) { rates.push_back(r); });
  hold.held(false, 1.0);  // a release without a hold
  hold.held(true, 0.5);
  hold.held(true, 2.0);  // a second hold while holding
  hold.held(false, 2.0);
  // Just two calls come out: the early release and the second press send nothing, and the return
  // is to 0.5, not to the 2.0 passed later.
  EXPECT_EQ(rates, (std::vector<double>{2.0, 0.5}));
}

}  // namespace
}  // namespace bl
