#pragma once
// How page routes come in, chosen for a whole subtree (a theme's page
// transitions): page routes of every navigator below a PageTransitionsTheme
// that keep the themed transition take its durations and its transition.
//
//   ui::Ref app = ui::PageTransitionsTheme(std::make_shared<MyFade>(), navigator);

#include <memory>

#include "ui/animation/animation.h"
#include "ui/navigation/transition_route.h"
#include "ui/view.h"

namespace ui {

class PageTransitionsBuilder {
 public:
  virtual ~PageTransitionsBuilder() = default;
  // The entrance and exit durations of the routes that use it.
  virtual TransitionDurations durations() const = 0;
  // The page inside its transition; animation runs 0 to 1 as the route comes
  // in, secondary as the route above it comes in.
  virtual Ref buildTransitions(Context& cx, const Animation<double>& animation, const Animation<double>& secondary,
                               Ref page) const = 0;
};
using PageTransitionsBuilderRef = std::shared_ptr<const PageTransitionsBuilder>;

// Puts a builder over a subtree.
Ref PageTransitionsTheme(PageTransitionsBuilderRef builder, Ref child);
// The nearest builder above cx; nullptr when there is none.
PageTransitionsBuilderRef pageTransitionsOf(Context& cx);

}  // namespace ui
