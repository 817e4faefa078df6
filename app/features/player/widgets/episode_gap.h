#pragma once
// The black cover between two episodes of the HLS hand-off: pushed without a
// transition over the ending episode's screen, it shows "Opening video" and a
// back button, and removes itself once the next episode's screen has fully
// come in above it. A viewer who leaves it (back, Escape) closes the gap; the
// hand-off reads that before it opens the next screen.
//
//   auto gap = std::make_shared<EpisodeGap>(ui::Navigator::of(cx));
//   gap->cover();
//   ... if (!gap->closedByViewer()) push the next screen ... gap->lift();

#include <memory>

#include "ui/navigation/navigator.h"

namespace bl {

class EpisodeGap : public std::enable_shared_from_this<EpisodeGap> {
 public:
  explicit EpisodeGap(ui::NavigatorState& navigator) : _navigator(&navigator) {}

  // Pushes the cover (once).
  void cover();
  // Takes the cover away while it is still there.
  void lift();
  bool closedByViewer() const { return _closedByViewer; }
  const std::shared_ptr<ui::Route>& route() const { return _route; }

 private:
  ui::NavigatorState* _navigator;
  bool _closedByViewer = false;
  std::shared_ptr<ui::Route> _route;
};

// The cover's page: black, the loading ring in the middle, a back button top left.
ui::Ref EpisodeGapPage();

}  // namespace bl
