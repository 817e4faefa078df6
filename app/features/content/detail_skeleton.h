#pragma once
// Placeholders of the title page, shaped like the parts they stand for so the
// page does not jump when the answers arrive.

#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

// The title size of the page's title block at an available width.
double ledeTitleSize(bool desktop, double width);
// The width of the title block's text and of the action block.
double ledeTextWidth(bool desktop, double width);
// The similar-titles grid: columns and card width at an available width.
int similarColumns(double width);
double similarCardWidth(double width);

ui::Ref HeroSkeleton();
ui::Ref HeroLedeSkeleton(std::optional<std::string> title);
ui::Ref LedeSkeleton(std::optional<std::string> title);
ui::Ref DetailSkeleton(std::optional<std::string> title, bool stage);
ui::Ref ActionsSkeleton();
ui::Ref CreditsSkeleton();
ui::Ref SectionSkeleton(ui::Ref child);
ui::Ref PersonGridSkeleton(int count);
ui::Ref RatingsStripSkeleton();
ui::Ref ReviewsSkeleton(int count);
ui::Ref ReviewsSectionSkeleton();
ui::Ref SimilarGrid(int count);
ui::Ref SimilarGridSkeleton();

}  // namespace bl
