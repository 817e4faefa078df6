/*
 * Chooses how a rail's listing opens and gives the cards on both sides matching tags. pushExpand
 * wraps the page builder so that the rail key is already bound, and ExpandHero turns that key and
 * a content id into the tag. Without a key the cards stay untagged.
 */
#include "features/home/widgets/expand_route.h"

#include "ui/animation/curves.h"
#include "ui/animation/reduced_motion.h"
#include "ui/layout.h"
#include "ui/navigation/hero.h"

namespace bl {

ExpandPageRoute::ExpandPageRoute(ExpandPageBuilder builder)
    : ui::ViewRoute({}, {.forwardMs = kForwardMs, .reverseMs = kReverseMs}), _builder(std::move(builder)) {}

// The empty key passed here is ignored by the builder from pushExpand, which puts in its own.
ui::Ref ExpandPageRoute::buildPage(ui::Context&) { return _builder(std::nullopt); }

ui::Ref ExpandPageRoute::buildTransition(ui::Context&, const ui::Animation<double>& animation,
                                         const ui::Animation<double>&, ui::Ref page) {
  const bool closing = animation.status() == ui::AnimationStatus::reverse;
  const ui::Curve& curve = closing ? ui::Curves::emphasizedAccelerate : ui::Curves::emphasizedDecelerate;
  return ui::IgnorePointer(ui::Opacity(curve.transform(animation.value()), std::move(page)), animation.isAnimating());
}

void pushExpand(ui::Context& cx, std::optional<std::string> railKey, ExpandPageBuilder builder) {
  ui::ViewRoute* here = ui::ViewRoute::of(cx);
  // A context outside any ViewRoute passes this check and still pushes.
  if (here && !here->isCurrent()) return;
  ui::NavigatorState& nav = ui::Navigator::of(cx);
  if (ui::reducedMotion()) {
    base::spawn(nav.push(ui::pageRoute({.builder = [builder](ui::Context&) { return builder(std::nullopt); }})));
    return;
  }
  auto route = std::make_shared<ExpandPageRoute>(
      [builder, key = std::move(railKey)](std::optional<std::string>) { return builder(key); });
  base::spawn(nav.push(std::move(route)));
}

std::string expandHeroTag(const std::string& railKey, std::int64_t contentId) {
  return "expand/" + railKey + "/" + std::to_string(contentId);
}

ui::Ref ExpandHero(const std::optional<std::string>& railKey, std::int64_t contentId, ui::Ref card) {
  // Cards with id 0 would all share one tag within a rail.
  if (!railKey || contentId == 0) return card;
  return ui::Hero({.tag = ui::Key(expandHeroTag(*railKey, contentId))}, std::move(card));
}

}  // namespace bl
