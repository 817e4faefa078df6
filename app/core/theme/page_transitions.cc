/*
 * Shows the incoming page at an opacity taken from the primary animation's eased value; the
 * secondary animation and context go unused.
 */
#include "page_transitions.h"

#include "ui/animation/curves.h"
#include "ui/layout.h"

namespace bl {

ui::Ref DesktopFadePageTransitionsBuilder::buildTransitions(ui::Context&, const ui::Animation<double>& animation,
                                                            const ui::Animation<double>&, ui::Ref page) const {
  return ui::Opacity(ui::Curves::easeOut(animation.value()), std::move(page));
}

}  // namespace bl
