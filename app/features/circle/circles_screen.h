#pragma once
// The inbox: the viewer's circles and one-to-one chats with the newest
// activity entry, at once from the cache and then from the service. A row
// opens its chat on its own route, or in a right-hand pane when the screen is
// wide enough for both.

#include <memory>

#include "ui/view.h"

namespace bl {

class CirclesScreen : public ui::StatefulView {
 public:
  CirclesScreen() = default;
  std::unique_ptr<ui::StateBase> createState() const override;
};

struct ChatMetrics {
  // The list pane's share of the screen: 0.38 of it, from 280 to 340.
  static double listPaneWidthFor(double width);
};

// Whether a screen this wide shows the list and a chat side by side.
bool circlesTwoPanes(bool desktop, double width);

}  // namespace bl
