/*
 * Turns a catalogue title into a card item and draws it as a framed, ranked tile. trendingItemOf()
 * settles the fallbacks for picture, rating and year once, so the drawing code works from plain
 * values. The build stacks the picture, a dark gradient, the action buttons and the caption in
 * that order, then wraps them in the frame and one tap target.
 */
#include "features/home/widgets/trending_card.h"

#include <cmath>
#include <cstdio>

#include "core/cdn_image.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/content_card.h"
#include "core/widgets/tactile.h"
#include "features/home/widgets/continue_card.h"
#include "features/home/widgets/rank_numeral.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"

namespace bl {
namespace {

// The card colour lies at the bottom, so an item without a picture still has a filled tile.
ui::Ref picture(ui::Context& cx, const TrendingItem& item, double width) {
  const AppColors& p = c(cx);
  // Device pixels for the width inside the frame: a 280 card at a ratio of 2 gives (280 − 18) × 2
  // = 524. The address, the cache bucket and the decode width all use this one number; change them
  // together, or the picture is fetched at one size and decoded for another.
  const int px = static_cast<int>(std::lround((width - 18) * ui::MediaQuery::of(cx).devicePixelRatio));
  ui::Refs layers = {ui::ColoredBox(p.card)};
  if (!item.picture.empty()) {
    const std::string address = sizedBackdrop(item.picture, px);
    layers.push_back(ui::Image(
        cdnProvider(address, CdnBuckets::forPixels(px), px),
        {.fit = ui::BoxFit::cover,
         .decodeWidth = px,
         .fadeInMs = 200,
         .error = [](ui::Context& cx, const std::string&) {
           return ui::ColoredBox(c(cx).card,
                                 ui::Center(AppIcon(AppIcons::brokenImage, {.size = 28, .color = c(cx).mutedText})));
         }}));
  }
  return ui::Stack({.fit = ui::StackFit::expand}, std::move(layers));
}

// The row aligns its children at the bottom, so the rank figure stays level with the last text
// line whether the title takes one line or two. The text column gets the width the figure leaves.
ui::Ref caption(const TrendingItem& item) {
  ui::Refs words;
  // A label that is set but empty counts as none, otherwise an empty tag and its gap would push
  // the title up.
  if (item.pinLabel && !item.pinLabel->empty()) {
    words.push_back(TrendingPinTag(*item.pinLabel));
    words.push_back(ui::Gap(4));
  }
  words.push_back(ui::Text(item.title, {.style = AppTypography::head(15, {.color = ui::Color::white}),
                                        .maxLines = 2,
                                        .overflow = ui::TextOverflow::ellipsis}));
  words.push_back(ui::Gap(3));
  words.push_back(
      ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
              {AppIcon(AppIcons::star, {.size = 12, .color = kRatingAmber}), ui::Gap(4),
               ui::Text(trendingFacts(item), {.style = AppTypography::body(12, {.color = ui::Color(0xD9FFFFFF)})})}));
  return ui::Row(
      {.crossAxis = ui::CrossAxisAlignment::end},
      {RankNumeral(item.rank, 54), ui::Gap(8),
       ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                               std::move(words)))});
}

}  // namespace

// An empty backdrop falls back to the poster just like a missing one. A title without a rating
// becomes 0, which trendingFacts() prints as "0.0".
TrendingItem trendingItemOf(const ApiContent& t, int rank) {
  return {.rank = rank,
          .title = t.title,
          .rating = t.meanRating.value_or(0),
          .year = t.year(),
          .picture = t.backdrop && !t.backdrop->empty() ? *t.backdrop : t.poster,
          .contentId = t.contentId,
          .contentType = t.contentType,
          .pinLabel = t.pinLabel};
}

std::string trendingFacts(const TrendingItem& item) {
  char rating[16];
  // Rounds to one decimal, so 7.46 becomes "7.5"; the size argument keeps the text within the
  // buffer.
  std::snprintf(rating, sizeof rating, "%.1f", item.rating);
  return std::string(rating) + " · " + std::to_string(item.year);
}

ui::Ref TrendingCard::build(ui::Context& cx) const {
  // Despite its name, posterUrl gets the item's picture, which is the backdrop when there is one.
  // An empty picture is passed as no value.
  PosterActions::Fields actions{.contentId = item.contentId,
                                .contentType = item.contentType,
                                .title = item.title,
                                .posterUrl = item.picture.empty() ? std::nullopt : std::optional(item.picture),
                                .showStream = false};
  // The gradient ignores the pointer and the buttons lie above it, so it darkens the picture
  // without taking their taps. For a 280 card the tile is 262 wide and, at 1.6, 163.75 high.
  ui::Ref tile = ui::Stack(
      {.fit = ui::StackFit::expand},
      {picture(cx, item, width),
       ui::IgnorePointer(ui::DecoratedBox(
           {.gradient = ui::Gradient::linear({ui::Color(0xE6000000), ui::Color(0x80000000), ui::Color(0x00000000)},
                                             ui::Alignment::bottomCenter, ui::Alignment::topCenter, {0, 0.35, 0.7})})),
       ui::PositionedFill(ui::make<PosterActions>(actions)),
       ui::Positioned({.left = 12, .right = 12, .bottom = 10}, caption(item))});
  // The frame: 9 around the tile, so the picture is asked for at width − 18.
  ui::Ref framed =
      ui::Box({.width = width,
               .padding = ui::Insets::all(9),
               .decoration = {.color = c(cx).card, .radius = 24, .border = ui::Border::all(c(cx).line, 1)}},
              ui::ClipRRect(ui::Radius(16), ui::AspectRatio(1.6, tile)));
  return Tactile({.onTap = onTap}, framed);
}

}  // namespace bl
