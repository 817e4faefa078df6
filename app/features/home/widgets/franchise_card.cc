/*
 * Lays out a franchise card of fixed height as a row: a shelf of overlapping posters and, in the
 * remaining width, the franchise's facts. The width is measured first, because the shelf column,
 * the number of posters and the distance between them all follow from it. The functions that
 * convert, plan and format build no views, so their rules can be checked without mounting a card.
 * The card keeps no state of its own: presses leave through callbacks, and a new saved flag or
 * watched count arrives with new options.
 */
#include "features/home/widgets/franchise_card.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/home/widgets/lineup_rails.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"

namespace bl {
namespace {

using M = FranchiseCardMetrics;

// Without a width in an unbounded space the card takes this much (its shelf column stays 132).
constexpr double kUnboundedWidth = 320;

ui::Ref shelf(const std::vector<FranchiseEntry>& entries, double column, double inner) {
  return ui::Builder([entries, column, inner](ui::Context& cx) {
    const AppColors& p = c(cx);
    const ShelfPlan plan = shelfPlan(static_cast<int>(entries.size()), inner);
    // The plan reports at least one poster even for an empty list, so the count is capped again;
    // without this, entries[0] below would read past an empty vector.
    const int shown = std::min(plan.shown, static_cast<int>(entries.size()));
    ui::Refs layers;
    if (shown > 0) {
      // The first poster, blurred and faint, behind the fan.
      layers.push_back(ui::PositionedFill(ui::Opacity(0.45, HomeStill(entries[0].poster, column / 2))));
      // Has to sit between the still and the posters: it blurs what is already painted beneath it,
      // so the posters added later stay sharp.
      layers.push_back(ui::PositionedFill(ui::BackdropBlur(14, ui::ColoredBox(p.card.withOpacity(0.35)))));
    } else {
      // With no entries there is no picture to blur, so a gradient from the brand colour to the
      // card's own fills the shelf.
      layers.push_back(ui::PositionedFill(
          ui::DecoratedBox({.gradient = ui::Gradient::linear({p.brand.withOpacity(0.35), p.card},
                                                             ui::Alignment::topLeft, ui::Alignment::bottomRight)})));
    }
    // The last shown first, so the first entry lies on top.
    for (int i = shown - 1; i >= 0; --i)
      layers.push_back(ui::Positioned(
          {.left = 10 + i * plan.step, .top = 8, .width = M::kPosterWidth, .height = M::kPosterHeight},
          ui::Keyed(
              ui::Key("franchise-poster-" + std::to_string(i)),
              ui::Box({.decoration = {.radius = 8,
                                      .shadows = {{.color = ui::Color(0x66000000), .offset = {2, 4}, .blur = 10}}}},
                      ui::ClipRRect(ui::Radius(8),
                                    HomeStill(entries[static_cast<std::size_t>(i)].poster, M::kPosterWidth))))));
    return ui::ClipRect(ui::Stack({.fit = ui::StackFit::expand}, std::move(layers)));
  });
}

// The dot belongs to the fact it precedes, so a fact that is left out takes its separator with it.
// A given color tints icon and text; the dot stays muted.
ui::Ref meta(ui::Context& cx, const std::string& text, bool dotted, std::optional<ui::Color> color = std::nullopt,
             const IconData* icon = nullptr) {
  const AppColors& p = c(cx);
  ui::Refs row;
  if (dotted) {
    row.push_back(ui::Box({.width = 3, .height = 3, .decoration = {.color = p.mutedText, .shape = ui::Shape::circle}}));
    row.push_back(ui::Gap(6));
  }
  if (icon) {
    row.push_back(AppIcon(*icon, {.size = 12, .color = color.value_or(p.mutedText)}));
    row.push_back(ui::Gap(3));
  }
  row.push_back(
      ui::Text(text, {.style = AppTypography::body(12, {.color = color.value_or(p.mutedText)}), .maxLines = 1}));
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min}, std::move(row));
}

ui::Ref saveButton(ui::Context& cx, bool saved, const std::function<void()>& toggle) {
  const AppColors& p = c(cx);
  ui::Ref disc =
      ui::Box({.width = 32,
               .height = 32,
               .decoration = {.color = saved ? p.brand.withOpacity(0.18) : p.muted, .shape = ui::Shape::circle}},
              ui::Center(AppIcon(saved ? AppIcons::bookmarkCheck : AppIcons::bookmarkPlus,
                                 {.size = 16, .stroke = 2, .color = saved ? p.brand : p.mutedText})));
  // Label and key name what the press would do next, not the present state: an unsaved card
  // carries franchise-save, a saved one franchise-unsave.
  return Tactile(
      {.onTap = toggle, .scale = 0.9, .semanticLabel = saved ? tr("Remove from saved") : tr("Save franchise")}, disc,
      ui::Key(saved ? "franchise-unsave" : "franchise-save"));
}

// Expects percent already held to 0..100, so the bar's factor stays within 0..1. The counts are
// printed as given: 5 of 20 reads "5/20 watched" beside "25%".
ui::Ref progress(ui::Context& cx, std::int64_t watched, std::int64_t titles, int percent) {
  const AppColors& p = c(cx);
  const ui::TextStyle small = AppTypography::body(11, {.color = p.mutedText});
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
      {ui::Row({ui::Text(std::to_string(watched) + "/" + std::to_string(titles) + " watched", {.style = small}),
                ui::Spacer(), ui::Text(std::to_string(percent) + "%", {.style = small})}),
       ui::Gap(4),
       ui::ClipRRect(ui::Radius(2),
                     ui::Sized({.height = 4}, ui::Stack({.fit = ui::StackFit::expand},
                                                        {ui::ColoredBox(p.line),
                                                         ui::FractionallySized({.widthFactor = percent / 100.0,
                                                                                .alignment = ui::Alignment::centerLeft},
                                                                               ui::ColoredBox(p.brand))})))});
}

ui::Ref info(const FranchiseCardOptions& o) {
  // The options are copied into the builder, which runs later, when the caller's reference may no
  // longer be valid.
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& p = c(cx);
    const FranchiseItem& f = o.franchise;
    ui::Refs top = {ui::Expanded(ui::Text(
        f.name,
        {.style = AppTypography::head(16, {.color = p.text}), .maxLines = 2, .overflow = ui::TextOverflow::ellipsis}))};
    // An empty callback means no button, and the name then gets the whole line.
    if (o.onToggleSave) {
      top.push_back(ui::Gap(8));
      top.push_back(saveButton(cx, o.saved, o.onToggleSave));
    }
    ui::Refs facts = {meta(cx, trf("{0} titles", {f.titleCount}), false)};
    if (auto years = franchiseYears(f)) facts.push_back(meta(cx, *years, true));
    // One decimal, rounded: 7.46 becomes "7.5 avg". An unrated franchise gets no rating at all
    // rather than a zero.
    if (f.avgRating) {
      char avg[16];
      std::snprintf(avg, sizeof avg, "%.1f", *f.avgRating);
      facts.push_back(meta(cx, trf("{0} avg", {std::string(avg)}), true, kRatingAmber, &AppIcons::star));
    }
    // Zero votes count as unknown and are left out.
    if (f.totalVotes && *f.totalVotes > 0)
      facts.push_back(meta(cx, trf("{0} votes", {formatVotes(f.totalVotes)}), true));
    ui::Refs col = {
        ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(top)), ui::Gap(6),
        ui::Wrap({.spacing = 8, .runSpacing = 4, .crossAxis = ui::CrossAxisAlignment::center}, std::move(facts))};
    // A value here implies that watched is set, which is what makes the dereference below valid.
    if (auto percent = franchiseProgress(f, o.watched)) {
      col.push_back(ui::Gap(10));
      col.push_back(progress(cx, *o.watched, f.titleCount, *percent));
    }
    return ui::Padding({.left = 14, .right = 14}, ui::Column({.mainAxis = ui::MainAxisAlignment::center,
                                                              .crossAxis = ui::CrossAxisAlignment::stretch},
                                                             std::move(col)));
  });
}

}  // namespace

// Copies just what a card displays. The description is not carried over, so a caller that needs it
// when the card is pressed must take it from the API record.
FranchiseItem franchiseItemOf(const ApiFranchise& f) {
  FranchiseItem item{.id = f.id, .name = f.name, .slug = f.slug, .titleCount = f.titleCount};
  for (const ApiFranchiseEntry& e : f.entries) item.entries.push_back({e.title, e.poster});
  item.firstYear = f.startYear;
  item.lastYear = f.endYear;
  item.avgRating = f.avgRating;
  item.totalVotes = f.totalVotes;
  return item;
}

double FranchiseCardMetrics::shelfColumnFor(std::optional<double> cardWidth) {
  if (!cardWidth) return 132;
  // A 320 card would give 128 and is lifted to 132, 400 gives 160, and 900 would give 360 and is
  // held at 190.
  return std::clamp(0.4 * *cardWidth, 132.0, 190.0);
}

ShelfPlan shelfPlan(int entries, double inner) {
  const double room = inner - M::kPosterWidth;
  // Posters overlap but keep at least 8 between their left edges. An inner width of 112 leaves 42
  // beside the first poster, so 5 more fit and the capacity is 6; 20 entries then stand 42 / 5 =
  // 8.4 apart. A width below one poster gives a capacity of zero or less, which the return turns
  // into one poster at step 0.
  const int capacity = static_cast<int>(std::floor(room / 8)) + 1;
  const int shown = std::min(entries, capacity);
  // The check for more than one poster also keeps the division from having a zero divisor.
  const double step = shown > 1 ? std::clamp(room / (shown - 1), 0.0, M::kPosterWidth) : 0;
  return {std::max(shown, 1), step};
}

std::optional<std::string> franchiseYears(const FranchiseItem& f) {
  if (!f.firstYear) return std::nullopt;
  if (!f.lastYear || *f.lastYear == *f.firstYear) return std::to_string(*f.firstYear);
  return std::to_string(*f.firstYear) + "–" + std::to_string(*f.lastYear);
}

std::optional<int> franchiseProgress(const FranchiseItem& f, std::optional<std::int64_t> watched) {
  // Also guards the division below against a count of zero.
  if (!watched || f.titleCount <= 0) return std::nullopt;
  const double share = static_cast<double>(*watched) / static_cast<double>(f.titleCount) * 100;
  // Rounded to the nearest whole, so 2 of 3 gives 67; more watched than titles stops at 100.
  return std::clamp(static_cast<int>(std::lround(share)), 0, 100);
}

ui::Ref FranchiseCard::build(ui::Context& cx) const {
  const FranchiseCardOptions opts = o;
  ui::Ref body = ui::LayoutBuilder([opts](ui::Context&, const ui::Constraints& k) {
    // The measured width wins over the requested one, so the shelf follows the space the card
    // really got.
    const std::optional<double> w = k.hasBoundedWidth() ? std::optional(k.maxWidth) : opts.width;
    const double column = M::shelfColumnFor(w);
    return ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch},
                   {ui::Sized({.width = column}, shelf(opts.franchise.entries, column, M::shelfInnerFor(w))),
                    ui::Expanded(info(opts))});
  });
  // The limit gives the row a finite width where the surroundings offer none, which its expanding
  // info column needs.
  ui::Ref card = ui::Box({.width = o.width,
                          .height = M::kHeight,
                          .decoration = {.color = c(cx).card, .radius = 18, .border = ui::Border::all(c(cx).line, 1)}},
                         ui::ClipRRect(ui::Radius(18), ui::LimitedBox({.width = kUnboundedWidth}, body)));
  return Tactile({.onTap = o.onTap, .scale = 0.98}, card);
}

}  // namespace bl
