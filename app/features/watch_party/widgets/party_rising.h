#pragma once
// One reaction rising over the film for 3 s from its place near the bottom,
// fading out over its last fifth. It fills the reactions layer and places
// itself; keyed by the reaction's number, its motion survives the others.

#include <string>

#include "ui/view.h"

namespace bl::party {

struct PartyRisingOptions {
  // The horizontal centre, in pixels.
  double x = 0;
  std::string emoji;
  std::string name;
  ui::Color color;
};

class PartyRising : public ui::StatefulView {
 public:
  explicit PartyRising(PartyRisingOptions o) : options(std::move(o)) {}
  static constexpr std::int64_t kRiseMs = 3000;
  const PartyRisingOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl::party
