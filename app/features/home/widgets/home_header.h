#pragma once
// The top of the home: the product's wordmark and, in the compact layout,
// round Games, Downloads and Circles buttons (the last two with count badges);
// in the desktop layout a 34-high bar with the wordmark at the start and the
// type chips centred across the row.
//
//   HomeHeader()                           // compact: pinned above the home's list
//   HomeDesktopBar(TypeFilterBar({...}))   // desktop: chips, or nullptr while offline

#include <string>

#include "base/observe/value.h"
#include "core/widgets/nav_icon.h"
#include "ui/custom_layout.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl {

// "Brisa" and an italic "lune" in Fraunces, semibold; the Amharic edition adds its word for translation.
ui::Ref BrisaWordmark(double size = 24);
ui::TextSpan brisaWordmarkSpan(ui::Color text, ui::Color accent, double size);

// A count badge's text: the count below 100, else "99+".
std::string badgeCountText(int count);
// A small pill in the brand colour with the count.
ui::Ref CountBadge(int count);

class HomeHeader : public ui::StatelessView {
 public:
  HomeHeader() : StatelessView(ui::Key("home-header")) {}
  // The unread total of the circles; none until the circles are there (no badge).
  static inline base::Value<int>* circleUnread = nullptr;
  ui::Ref build(ui::Context& cx) const override;
};

// The desktop header row: "logo" at the left edge, "chips" centred with the logo's width plus 16 free on both sides.
class LogoAndChips : public ui::MultiChildLayoutDelegate {
 public:
  void performLayout(ui::MultiChildLayoutContext& cx, ui::Size size) const override;
  bool shouldRelayout(const ui::MultiChildLayoutDelegate&) const override { return false; }
};
ui::Ref HomeDesktopBar(ui::Ref chips);

}  // namespace bl
