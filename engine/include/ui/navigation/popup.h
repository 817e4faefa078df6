#pragma once
// Popups next to an anchor, and the modal routes that show them.
//
// A layout delegate sizes and places one child inside the whole container;
// the anchored delegate puts it below the anchor rectangle, or above it when
// there is no room below and more above, and keeps it inside the container
// (less the safe padding and a margin).
//
//   nav.stack().pushFor<std::string>(ui::popupRoute({.builder = [=](ui::Context&) {
//     return ui::AnchoredPopup({.anchor = buttonRect}, menuPanel);
//   }}));

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/geometry.h"
#include "ui/navigation/navigator.h"
#include "ui/render_box.h"

namespace ui {

class Turns;

class PopupLayoutDelegate {
 public:
  virtual ~PopupLayoutDelegate() = default;
  // What the child may be, inside a container of the given constraints.
  virtual Constraints childConstraints(const Constraints& container) const { return container.loosen(); }
  // Where its top-left corner goes.
  virtual Offset position(Size container, Size child) const = 0;
};

// The child laid out by the delegate, in a box as big as it may be.
Ref PopupLayout(std::shared_ptr<const PopupLayoutDelegate> delegate, Ref child);

struct AnchoredPopupOptions {
  Rect anchor;        // in the container's coordinates
  double gap = 8;     // between the anchor and the popup
  double margin = 8;  // kept free along the container's edges
  Insets padding;     // the container's safe insets
  friend bool operator==(const AnchoredPopupOptions&, const AnchoredPopupOptions&) = default;
};

struct PopupPlacement {
  Rect rect;
  bool above = false;  // flipped above the anchor
};
PopupPlacement placeAnchoredPopup(const AnchoredPopupOptions& o, Size container, Size popup);

Ref AnchoredPopup(AnchoredPopupOptions o, Ref child);

struct ModalRouteOptions {
  RouteSettings settings;
  std::function<Ref(Context&)> builder;
  TransitionDurations durations = {.forwardMs = 150};
  // Painted over the routes below while the route is shown (faded with it).
  Color barrierColor = Color::transparent;
  // Whether a tap on the barrier closes the route, answering none.
  bool barrierDismissible = true;
  // What assistive technology calls the barrier, for example "Dismiss menu".
  std::string barrierLabel;
  // Pushed, the page is first built unseen, its pieces taking turns (ui::InTurn), and its layers
  // painted ahead; the entrance, barrier and all, begins once that has settled, so that no frame
  // builds or paints a big page whole.
  bool buildAhead = false;
};

// A route above the page it was opened from: the pages below stay visible
// behind a barrier; the content fades in (and scales from 0.95 for dialogs).
class ModalRoute : public ViewRoute {
 public:
  enum class Entrance { fade, fadeScale };
  ModalRoute(ModalRouteOptions o, Entrance entrance);

  Ref buildPage(Context& cx) override;
  Ref buildTransition(Context& cx, const Animation<double>& animation, const Animation<double>& secondary,
                      Ref page) override;
  bool opaque() const override { return false; }

  const ModalRouteOptions& options() const { return _o; }
  // What a tap on the barrier does: pops with none when dismissible. Answers whether it popped.
  bool dismissByBarrier();
  // The page with Escape bound to closing the route as its barrier would.
  Ref withDismiss(Ref page);

 protected:
  // The barrier at the share t of the route's animation.
  Ref barrier(double t);
  void didPush() override;

 private:
  ModalRouteOptions _o;
  Entrance _entrance;
  // Built ahead: the page's turns, the wait for what idle turns paint, and the held entrance.
  std::shared_ptr<Turns> _ahead;
  base::Subscription _settling;
  bool _held = false;
};

std::shared_ptr<ModalRoute> popupRoute(ModalRouteOptions o);

// A menu at a point of the window (a secondary click, a long press) on a
// navigator, usually the root one: the panel opens below and to the right of
// the point, flipped above and pulled inside where it has no room. Gives the
// value the menu popped with, or none when it was dismissed.
base::Task<std::any> showMenuAt(NavigatorState& nav, Offset windowPosition, std::function<Ref(Context&)> panel,
                                ModalRouteOptions o = {});
// A dialog: dimmed barrier by default, content centred and scaling in.
std::shared_ptr<ModalRoute> dialogRoute(ModalRouteOptions o);

}  // namespace ui
