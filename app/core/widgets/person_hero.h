#pragma once
// A person's portrait as the credits and the person page show it: clipped to a
// corner radius and, when both a scope and an id are known, the shared element
// that flies from a credits card to the person page (tag: scope "/" id).

#include <cstdint>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

std::string personHeroTag(const std::string& scope, std::int64_t personId);
ui::Ref PersonHero(const std::optional<std::string>& scope, std::optional<std::int64_t> personId, double radius,
                   ui::Ref child);

}  // namespace bl
