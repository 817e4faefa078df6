#pragma once
// One reaction rising over the film for 3 s from its place near the bottom,
// fading out over its last fifth. The reactions layer places it at its start;
// it moves only its painted face, which it paints once. Keyed by the
// reaction's number, its motion survives the others.

#include <string>

#include "ui/view.h"

namespace bl::party {

struct PartyRisingOptions {
  // The overlay's height: it rises 0.35 of it.
  double height = 0;
  std::string emoji;
  std::string name;
  ui::Color color;
};

class PartyRising : public ui::StatefulView {
 public:
  explicit PartyRising(PartyRisingOptions o) : options(std::move(o)) {}
  static constexpr std::int64_t kRiseMs = 3000;
  // Its bottom edge starts this far above the overlay's bottom, its left edge this far left of
  // the reaction's place.
  static constexpr double kBottom = 96, kLeft = 24;
  const PartyRisingOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl::party
