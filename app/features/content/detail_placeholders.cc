#include "features/content/detail_placeholders.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

namespace {

ui::Ref reviewCard(const AppColors& p, const ReviewItem& r) {
  ui::Refs lines{ui::Row({ui::Expanded(ui::Text(r.name, {.style = AppTypography::head(14, {.color = p.text})})),
                          ui::Text(r.dateText, {.style = AppTypography::body(11, {.color = p.mutedText})})})};
  if (r.rating)
    lines.push_back(ui::Text(std::to_string(*r.rating) + "/10", {.style = AppTypography::body(12, {.color = p.ring})}));
  lines.push_back(ui::Text(r.hasSpoilers ? tr("Contains spoilers") : r.body,
                           {.style = AppTypography::prose(p.text.withOpacity(0.85), 14),
                            .maxLines = 4,
                            .overflow = ui::TextOverflow::ellipsis}));
  return ui::Keyed(
      ui::Key("review-" + std::to_string(r.id)),
      ui::Box({.padding = ui::Insets::all(16),
               .decoration = {.color = p.card,
                              .radius = ui::Radius(16),
                              .border = ui::Border::all(p.line.withOpacity(0.6), 1)}},
              ui::Column(
                  {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 6},
                  std::move(lines))));
}

}  // namespace

ui::Ref DetailSectionFrame(std::string title, std::string count, ui::Ref child) {
  return ui::Builder([title, count, child](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref heading = ui::Row({ui::Text(title, {.style = AppTypography::head(20, {.color = p.ink})}), ui::Gap(8),
                               ui::Text(count, {.style = AppTypography::body(14, {.color = p.mutedText})})});
    return ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 14},
        {heading, child});
  });
}

ui::Ref ReviewsBlockPlaceholder(const DetailValues& v, const DetailActionsIn& a) {
  return ui::Builder([v, a](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs cards;
    for (const ReviewItem& r : *v.reviews) cards.push_back(reviewCard(p, r));
    if (v.reviews->empty()) {
      cards.push_back(ui::Text(tr("No reviews yet."), {.style = AppTypography::body(13, {.color = p.mutedText})}));
    }
    if (v.showMoreReviews) {
      ui::Ref label = v.loadingMoreReviews
                          ? ui::CircularProgress({.size = 16, .color = p.text, .strokeWidth = 2})
                          : ui::Text(tr("Show more"), {.style = AppTypography::head(14, {.color = p.text})});
      cards.push_back(ui::Keyed(
          ui::Key("reviews-show-more"),
          Tactile({.onTap = a.onShowMoreReviews}, ui::Box({.height = 44, .alignment = ui::Alignment::center}, label))));
    }
    return ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
        std::move(cards));
  });
}

ui::Ref DetailMetaPlaceholder(const ContentDetail&) { return nullptr; }
ui::Ref CreditsPlaceholder(const ContentDetail&) { return nullptr; }
ui::Ref RatingsPlaceholder(const ContentDetail&) { return nullptr; }
ui::Ref DownloadStatsPlaceholder(std::int64_t) { return nullptr; }

}  // namespace bl
