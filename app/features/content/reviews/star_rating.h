#pragma once
// Five stars in half steps. With an action it takes a rating: ten equal zones
// over the whole control, zone k standing for k half stars (a rating of k on
// the service's 1 to 10 scale), previewed while the pointer is over it.
//
//   ui::make<StarRating>(StarRating::Options{.value = 3.5, .size = 40, .onRate = rate})

#include <functional>
#include <string>
#include <optional>

#include "ui/view.h"

namespace bl {

// The fill of the star at position i (0 to 4) when `shown` stars show: 0, 0.5 or 1.
double starFill(double shown, int i);

class StarRating : public ui::StatefulView {
 public:
  struct Options {
    double value = 0;  // stars, 0 to 5
    double size = 24;
    std::function<void(int)> onRate;
    bool busy = false;
    // What a screen reader calls a control that takes a rating (one that only shows a rating
    // beside its figure is not read).
    std::string label;
  };
  explicit StarRating(Options o, ui::Key key = {}) : StatefulView(std::move(key)), o(std::move(o)) {}
  const Options o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
