#pragma once
// Placeholder blocks shown while content loads, and the shimmer that sweeps
// across them.
//
//   ui::make<SkeletonShimmer>(ui::Row({ui::make<SkeletonPosterCard>(140), ui::make<SkeletonPosterCard>(140)}))

#include <optional>

#include "ui/view.h"

namespace bl {

// A block in the palette's muted colour; an absent side is as large as the parent allows.
class Skeleton : public ui::StatelessView {
 public:
  Skeleton(std::optional<double> width, std::optional<double> height, double radius = 8)
      : width(width), height(height), radius(radius) {}
  const std::optional<double> width, height;
  const double radius;
  ui::Ref build(ui::Context& cx) const override;
};

// A text line: a fully rounded block of a width or a share of the available width.
class SkeletonLine : public ui::StatelessView {
 public:
  struct Options {
    std::optional<double> width;
    std::optional<double> widthFactor;
    double height = 12;
  };
  explicit SkeletonLine(Options o) : o(o) {}
  const Options o;
  ui::Ref build(ui::Context& cx) const override;
};

// The placeholder of a poster card.
class SkeletonPosterCard : public ui::StatelessView {
 public:
  explicit SkeletonPosterCard(double width, bool thirdLine = false) : width(width), thirdLine(thirdLine) {}
  const double width;
  const bool thirdLine;
  ui::Ref build(ui::Context& cx) const override;
};

// A bright band sweeping left to right every 1400 ms over what the child
// paints (only there). Still under reduced motion.
class SkeletonShimmer : public ui::StatefulView {
 public:
  explicit SkeletonShimmer(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
