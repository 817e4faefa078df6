#pragma once
// A number that glides to each new target and rebuilds its child with the
// value of every frame: the expand grid's card widths, the dropdown's chevron.

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/animation/curves.h"
#include "ui/view.h"

namespace bl {

struct GlideOptions {
  double target = 0;
  std::int64_t durationMs = 200;
  ui::Curve curve = ui::Curves::linear;
  // The change takes no time.
  bool snap = false;
};

class Glide : public ui::StatefulView {
 public:
  Glide(GlideOptions o, std::function<ui::Ref(double)> build) : o(std::move(o)), builder(std::move(build)) {}
  const GlideOptions o;
  const std::function<ui::Ref(double)> builder;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
