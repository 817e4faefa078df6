#pragma once
// Content under a window title bar drawn over the app moves down by the bar's
// height exactly once. This window has no such bar, so the inset is 0; the
// pieces still establish that for nested content. And the title link: a
// person's or studio's page picked inside the player, opened on the shell
// after the player has been left.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

class TitleBarInset : public ui::InheritedView {
 public:
  TitleBarInset(double inset, ui::Ref child) : InheritedView(std::move(child)), inset(inset) {}
  const double inset;
  static double of(ui::Context& cx);
  bool updateShouldNotify(const InheritedView& old) const override {
    const double was = static_cast<const TitleBarInset&>(old).inset;
    return !(was == inset);  // a value that is not a number always counts as changed
  }
};

// Around the app: shows its child unchanged and adds no inset.
ui::Ref MacTitleBar(ui::Ref child);

// The child below the inset, with the media's top paddings reduced by it, under an inset of 0.
ui::Ref belowTitleBar(ui::Context& cx, ui::Ref child);

struct TitleLinkTarget {
  std::optional<std::string> imageUrl;
  std::string name;
  std::optional<std::int64_t> personId;
  std::vector<std::string> roles;
  std::optional<std::int64_t> studioId;
};

// Leaves the player (leave answers whether it did), then opens the studio or person page.
base::Task<> openTitleLink(ui::Context& cx, TitleLinkTarget link, std::function<base::Task<bool>()> leave);

}  // namespace bl
