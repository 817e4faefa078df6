#pragma once
// The activity feed of the viewer's circles and people, with following back.

#include <memory>

#include "ui/view.h"

namespace bl {

class CircleActivityScreen : public ui::StatefulView {
 public:
  CircleActivityScreen() = default;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
