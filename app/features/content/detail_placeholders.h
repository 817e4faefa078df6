#pragma once
// The page's sections that land with the episode guides, the reviews block,
// the ratings strip and the credits: plain stand-ins in their places, each
// replaced by its view when that lands.

#include <cstdint>

#include "features/content/detail_sections.h"
#include "ui/view.h"

namespace bl {

// A titled section with a count beside its heading.
ui::Ref DetailSectionFrame(std::string title, std::string count, ui::Ref child);

// Parental rating, origin, audience and tags; credits; ratings; download statistics: nothing yet.
ui::Ref DetailMetaPlaceholder(const ContentDetail& detail);
ui::Ref CreditsPlaceholder(const ContentDetail& detail);

}  // namespace bl
