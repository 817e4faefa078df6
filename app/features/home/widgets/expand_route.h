#pragma once
// A rail's full listing opens on a route of its own, over which the rail's
// cards fly into the listing's grid: the cards of both carry the same tag.
//
//   pushExpand(cx, "plan-" + row.id, [=](std::optional<std::string> key) { return listing(key); });

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

using ExpandPageBuilder = std::function<ui::Ref(std::optional<std::string> railKey)>;

// Fades the page in along the emphasized-decelerate curve (out along the
// accelerate one); the page takes no pointer input while the route animates.
class ExpandPageRoute : public ui::ViewRoute {
 public:
  static constexpr std::int64_t kForwardMs = 400;
  static constexpr std::int64_t kReverseMs = 250;
  explicit ExpandPageRoute(ExpandPageBuilder builder);
  ui::Ref buildPage(ui::Context& cx) override;
  ui::Ref buildTransition(ui::Context& cx, const ui::Animation<double>& animation,
                          const ui::Animation<double>& secondary, ui::Ref page) override;

 private:
  ExpandPageBuilder _builder;
};

// Nothing when cx's route is not the current one (a covered rail opens nothing);
// with reduced motion an ordinary page and no rail key; else an ExpandPageRoute.
void pushExpand(ui::Context& cx, std::optional<std::string> railKey, ExpandPageBuilder builder);

// "expand/" + rail key + "/" + id.
std::string expandHeroTag(const std::string& railKey, std::int64_t contentId);
// The card under its tag; the bare card without a rail key or for id 0.
ui::Ref ExpandHero(const std::optional<std::string>& railKey, std::int64_t contentId, ui::Ref card);

}  // namespace bl
