/*
 * Clips a portrait to rounded corners and makes it a shared element when it can be tagged; scope
 * "cast" and id 42 give "cast/42".
 */
#include "core/widgets/person_hero.h"

#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/hero.h"

namespace bl {

std::string personHeroTag(const std::string& scope, std::int64_t personId) {
  return scope + "/" + std::to_string(personId);
}

ui::Ref PersonHero(const std::optional<std::string>& scope, std::optional<std::int64_t> personId, double radius,
                   ui::Ref child) {
  ui::Ref clipped = ui::ClipRRect(ui::Radius(radius), std::move(child));
  if (!scope || !personId) return clipped;
  // The clip sits inside the hero, so the rounded corners belong to the flying element.
  return ui::Hero({.tag = ui::Key(personHeroTag(*scope, *personId))}, std::move(clipped));
}

}  // namespace bl
