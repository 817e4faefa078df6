/*
 * Builds the home's rails in several looks: wide backdrop cards, posters with a rank figure, a
 * single large spotlight and the plain poster rail, along with the closing card.
 * PlanCardsSection::build chooses by style; the first three are put under a shared heading here,
 * and the rest is handed to PosterRail. The rails build their cards as the list asks for them,
 * after build has returned, so they share one copy of the titles through a shared pointer. Taps on
 * the cards made here go through openHomeTitle, which notes the tap and then opens the title's
 * page.
 */
#include "features/home/widgets/lineup_rails.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/nav_icon.h"
#include "core/widgets/rail_arrows.h"
#include "core/widgets/tactile.h"
#include "features/amharic/widgets/am_views.h"
#include "features/home/widgets/home_views.h"
#include "features/home/widgets/poster_rail_section.h"
#include "features/home/widgets/rail_controls.h"
#include "features/home/widgets/rank_numeral.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

constexpr double kTop10Extent = 174;
constexpr double kTop10Poster = 116;
// Posters are 15 wide to 22 high, so 116 gives a height of about 170.
constexpr double kTop10Height = kTop10Poster / (15.0 / 22);
constexpr double kSpotlightMax = 760;

using Titles = std::shared_ptr<const std::vector<ApiContent>>;

// Dark from the bottom edge, so the texts over a picture stay readable.
ui::Ref bottomScrim() {
  // Read from the bottom up: about 95% black at the edge, 60% at two fifths of the height and
  // clear from three quarters on. IgnorePointer keeps the layer out of the way of taps meant for
  // the card.
  return ui::IgnorePointer(ui::DecoratedBox(
      {.gradient = ui::Gradient::linear({ui::Color(0xF2000000), ui::Color(0x99000000), ui::Color(0x00000000)},
                                        ui::Alignment::bottomCenter, ui::Alignment::topCenter, {0, 0.4, 0.75})}));
}

// White whatever the theme, because the scrim under the text is dark in each of them.
ui::TextStyle onPicture(double size, int weight, double opacity = 1) {
  return AppTypography::head(size, {.color = ui::Color::white.withOpacity(opacity), .weight = weight});
}

// Puts the shared heading over a rail. The heading can be tapped, and shows its chevron, when the
// style allows a see-all and a handler is given; otherwise onTap stays empty and both fall away
// together. An empty tagline is passed on as none.
ui::Ref headed(const PlanCardsOptions& o, bool seeAll, ui::Ref rail) {
  return ui::Builder([o, seeAll, rail](ui::Context& cx) {
    std::function<void()> onTap;
    // The handler and the titles are copied into the closure, since the tap comes long after o's
    // owner may be gone. The context is held by reference.
    if (seeAll && o.onSeeAll) onTap = [&cx, f = o.onSeeAll, titles = o.titles] { f(cx, titles); };
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::make<RailHeading>(
                           RailHeadingOptions{.title = o.title,
                                              .tagline = o.tagline.empty() ? std::nullopt : std::optional(o.tagline),
                                              .onTap = onTap,
                                              .chevron = bool(onTap)}),
                       ui::Gap(12), rail});
  });
}

// Where a card of a rail stands until it is built: its surface, as big as its picture.
ui::Ref cardStandIn(double width, double height, double radius, ui::Edges around) {
  // The outer Align lets the box keep its own size within the list's place for a card. The
  // measures and the padding have to match the real card, or the picture would jump when it takes
  // over.
  return ui::Builder([=](ui::Context& cx) {
    return ui::Align(
        {.alignment = ui::Alignment::topLeft},
        ui::Padding(
            around,
            ui::Box({.width = width, .height = height, .decoration = {.color = c(cx).card, .radius = radius}})));
  });
}

// The title is copied into the builder, which runs after this function has returned, when the
// reference may no longer hold. The other cards here do the same.
ui::Ref backdropCard(const ApiContent& t, double w) {
  return ui::Builder([t, w](ui::Context& cx) {
    ui::Ref text = ui::Positioned(
        {.left = 14, .right = 14, .bottom = 12},
        ui::Column(
            {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
            {ui::Text(t.title, {.style = onPicture(17, 600), .maxLines = 2, .overflow = ui::TextOverflow::ellipsis}),
             ui::Gap(4),
             ui::Text(backdropMeta(t), {.style = AppTypography::body(12, {.color = ui::Color(0xCCFFFFFF)}),
                                        .maxLines = 1,
                                        .overflow = ui::TextOverflow::ellipsis})}));
    return Tactile({.onTap = [&cx, t] { openHomeTitle(cx, t); }, .scale = 0.98},
                   ui::ClipRRect(ui::Radius(14), ui::Stack({.fit = ui::StackFit::expand},
                                                           {HomeStill(homePictureOf(t), w), bottomScrim(), text})),
                   ui::Key("backdrop-" + std::to_string(t.contentId)));
  });
}

ui::Ref backdropRail(Titles titles, std::string storageKey) {
  return ui::Builder([titles, storageKey](ui::Context& cx) {
    // The width sets three things that must agree: the list's extent of w + 12, the card's right
    // padding of 12 and the 16:9 height. At 320 that is an extent of 332 and a height of 180.
    const double w = backdropCardWidth(desktopLayoutOf(cx), ui::MediaQuery::of(cx).size.width);
    ui::Ref list = HomeRailList(
        static_cast<int>(titles->size()), w + 12,
        [titles, w](ui::Context&, int i) {
          return ui::Padding({.right = 12}, backdropCard((*titles)[static_cast<std::size_t>(i)], w));
        },
        storageKey, cardStandIn(w, w * 9 / 16, 14, {.right = 12}));
    return ui::make<ArrowedRail>(w * 9 / 16, list);
  });
}

// The figure comes first in the stack and the poster over it from 46 on, so a wide figure runs on
// behind the picture. The figure is sized to fit its rank and hangs 6 below the edge.
ui::Ref top10Item(const ApiContent& t, int rank) {
  return ui::Builder([t, rank](ui::Context& cx) {
    // The poster suits this upright shape best. A title without one falls back to its other
    // picture, and with neither the card's plain surface shows.
    ui::Refs poster = {HomeStill(t.poster.empty() ? homePictureOf(t) : t.poster, kTop10Poster)};
    if (t.pinLabel && !t.pinLabel->empty())
      poster.push_back(ui::Positioned({.left = 6, .bottom = 6}, TrendingPinTag(*t.pinLabel)));
    ui::Ref item = ui::Stack(
        {.fit = ui::StackFit::expand},
        {ui::Positioned({.left = 0, .bottom = -6}, ui::Keyed("rank-figure-" + std::to_string(rank),
                                                             RankNumeral(rank, RankNumeralFittedSize(rank, 104)))),
         ui::Positioned({.left = 46, .top = 0, .right = 12, .bottom = 0},
                        ui::ClipRRect(ui::Radius(12), ui::Stack({.fit = ui::StackFit::expand}, std::move(poster))))});
    // The label puts rank, title and pin into words, because the picture and the figure do not say
    // them. The key goes by rank, so a place keeps its key when another title moves into it.
    return Tactile({.onTap = [&cx, t] { openHomeTitle(cx, t); }, .scale = 0.97, .semanticLabel = top10Label(rank, t)},
                   item, ui::Key("top10-" + std::to_string(rank)));
  });
}

ui::Ref top10Rail(Titles titles, std::string storageKey) {
  ui::Ref list = HomeRailList(
      static_cast<int>(titles->size()), kTop10Extent,
      [titles](ui::Context&, int i) { return top10Item((*titles)[static_cast<std::size_t>(i)], i + 1); },
      std::move(storageKey), cardStandIn(kTop10Extent - 58, kTop10Height, 12, {.left = 46, .right = 12}));
  return ui::make<ArrowedRail>(kTop10Height, list);
}

// Has no tap handler of its own: the spotlight around it is the button, so a press on the pill or
// anywhere else on the card does the same.
ui::Ref watchNowPill() {
  return ui::Box(
      {.padding = ui::Insets::symmetric(16, 9), .decoration = {.color = ui::Color::white, .radius = 999}},
      ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
              {AppIcon(AppIcons::play, {.size = 16, .color = ui::Color(0xFF0A0A0A)}), ui::Gap(6),
               ui::Text(tr("Watch now"), {.style = AppTypography::head(14, {.color = ui::Color(0xFF0A0A0A)})})}));
}

ui::Ref spotlight(const ApiContent& t) {
  return ui::LayoutBuilder([t](ui::Context& cx, const ui::Constraints& k) {
    // The 32 is the padding of 16 on both sides added at the end. A space of 390 gives a card of
    // 358 by about 224; from 792 on it stays at 760 by 475.
    const double x = std::min(k.maxWidth - 32, kSpotlightMax);
    // Trimmed first, so that a summary of nothing but blanks counts as none and leaves no gap
    // above the pill.
    const std::string plot = trimText(t.plotSummary.value_or(""));
    ui::Refs lines = {
        ui::Text(t.title, {.style = onPicture(24, 700), .maxLines = 2, .overflow = ui::TextOverflow::ellipsis})};
    if (!plot.empty()) {
      lines.push_back(ui::Gap(6));
      lines.push_back(ui::Text(plot, {.style = AppTypography::prose(ui::Color(0xD9FFFFFF), 14),
                                      .maxLines = 2,
                                      .overflow = ui::TextOverflow::ellipsis}));
    }
    lines.push_back(ui::Gap(14));
    lines.push_back(watchNowPill());
    ui::Ref card = ui::Sized(
        {.width = x, .height = x * 10 / 16},
        ui::ClipRRect(ui::Radius(18), ui::Stack({.fit = ui::StackFit::expand},
                                                {HomeStill(homePictureOf(t), x), bottomScrim(),
                                                 ui::Positioned({.left = 20, .right = 20, .bottom = 18},
                                                                ui::Column({.crossAxis = ui::CrossAxisAlignment::start,
                                                                            .mainAxisSize = ui::MainAxisSize::min},
                                                                           std::move(lines)))})));
    return ui::Padding({.horizontal = 16},
                       ui::Align({.alignment = ui::Alignment::topLeft},
                                 Tactile({.onTap = [&cx, t] { openHomeTitle(cx, t); }, .scale = 0.99}, card,
                                         ui::Key("spotlight-" + std::to_string(t.contentId)))));
  });
}

}  // namespace

// On a narrow screen a card takes 78% of the width inside the margins, which lets the next one
// peep in: a screen of 390 gives (390 − 32) × 0.78, about 279. From a width of about 443 the limit
// of 320 applies, the same as on desktop.
double backdropCardWidth(bool desktop, double screenWidth) {
  return desktop ? 320 : std::min((screenWidth - 32) * 0.78, 320.0);
}

// A year of 0 stands for an unknown one and is left out, as is an empty rating. With the year 2021
// and the rating 8.1 the line is the year, the translated type and "★ 8.1", with dots between
// them.
std::string backdropMeta(const ApiContent& t) {
  std::vector<std::string> parts;
  if (t.year() != 0) parts.push_back(std::to_string(t.year()));
  parts.push_back(tr(t.typeLabel()));
  if (std::string r = t.rating(); !r.empty()) parts.push_back("★ " + r);
  std::string out;
  // The separator goes in front of a part once something has been written, so a missing year
  // leaves no dot at the start.
  for (const std::string& p : parts) out += (out.empty() ? "" : "  ·  ") + p;
  return out;
}

// Rank 3, the title "Show" and the pin "New" give "3. Show, New". An empty pin is treated like
// none, as it is on the card itself, so the label does not end in a stray comma.
std::string top10Label(int rank, const ApiContent& t) {
  std::string label = std::to_string(rank) + ". " + t.title;
  if (t.pinLabel && !t.pinLabel->empty()) label += ", " + *t.pinLabel;
  return label;
}

// Fills the space it is given, so the caller has to set the size; width serves for choosing the
// picture. The card's surface lies underneath and shows while the picture loads and fades in, or
// for good when there is no address.
ui::Ref HomeStill(const std::string& address, double width) {
  return ui::Builder([address, width](ui::Context& cx) {
    ui::Refs layers = {ui::ColoredBox(c(cx).card)};
    if (!address.empty()) {
      // The width is in layout units, and the screen's pixel ratio turns it into real pixels: 320
      // at a ratio of 2 is 640. The same number picks the size to fetch and the size to decode, so
      // a picture is no larger in memory than it needs to be.
      const int px = static_cast<int>(std::lround(width * ui::MediaQuery::of(cx).devicePixelRatio));
      layers.push_back(ui::Image(cdnProvider(address, CdnBuckets::forPixels(px), px),
                                 {.fit = ui::BoxFit::cover, .decodeWidth = px, .fadeInMs = 200}));
    }
    return ui::Stack({.fit = ui::StackFit::expand}, std::move(layers));
  });
}

std::string homePictureOf(const ApiContent& t) { return t.backdrop.value_or(t.poster); }

void openHomeTitle(ui::Context& cx, const ApiContent& t) {
  AmRowScope::noteTap(cx, t.contentId);
  openContentDetail(cx, t.contentId);
}

// The titles are copied once into shared storage that the lazily built rails hold on to. The
// spotlight takes the first title, so that style needs a list with at least one entry. A rail key
// such as "latest" becomes the storage key "rail-latest".
ui::Ref PlanCardsSection::build(ui::Context&) const {
  auto titles = std::make_shared<const std::vector<ApiContent>>(o.titles);
  const std::string storageKey = o.railKey.empty() ? "" : "rail-" + o.railKey;
  switch (o.style) {
    case PlanStyle::backdrop:
      return headed(o, true, backdropRail(titles, storageKey));
    case PlanStyle::top10:
      // The ranked rail passes false, so its heading opens no listing even when a see-all handler
      // is set.
      return headed(o, false, top10Rail(titles, storageKey));
    case PlanStyle::spotlight:
      return headed(o, true, spotlight(titles->front()));
    // Both styles leave the switch for the poster rail below. With no default case, a compiler
    // that checks switches over enums can point out a style added later.
    case PlanStyle::poster:
    case PlanStyle::section:
      break;
  }
  // Fits the two handlers together: PosterRail calls back with its rail key, while the section's
  // handler wants the titles, so the key is dropped and the shared titles are passed. Without a
  // handler it stays empty, and the rail gets no see-all.
  std::function<void(ui::Context&, const std::string&)> more;
  if (o.onSeeAll) more = [f = o.onSeeAll, titles](ui::Context& cx, const std::string&) { f(cx, *titles); };
  return PosterRail({.title = o.title,
                     .tagline = o.tagline,
                     .titles = o.titles,
                     .railKey = o.railKey,
                     .withNote = o.withNote,
                     .withType = o.withType,
                     .onMore = more});
}

// The extent is the whole place of a card with its gap included, since the list adds no space
// between items; a builder therefore has to pad its card within it. The 16 at both ends lines the
// first card up with the spotlight and the closing card.
ui::Ref HomeRailList(int count, double extent, std::function<ui::Ref(ui::Context&, int)> builder,
                     std::string storageKey, ui::Ref placeholder) {
  return ui::LazyList({.axis = ui::ScrollAxis::horizontal,
                       .physics = AppScrollPhysics::bouncing(),
                       .storageKey = std::move(storageKey),
                       .itemCount = count,
                       .itemExtent = extent,
                       .builder = std::move(builder),
                       .padding = ui::Insets::symmetric(16, 0),
                       .placeholder = std::move(placeholder)});
}

// The arguments are captured by value, as the builder runs after the call has returned. The words
// sit in an Expanded, so they take what the round icon and the chevron leave over, and long texts
// are cut after two lines instead of pushing the chevron out.
ui::Ref PlanClosingCard(std::string title, std::string tagline, std::function<void()> onTap) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs words = {ui::Text(
        title,
        {.style = AppTypography::head(17, {.color = p.text}), .maxLines = 2, .overflow = ui::TextOverflow::ellipsis})};
    if (!tagline.empty()) {
      words.push_back(ui::Gap(3));
      words.push_back(ui::Text(tagline, {.style = AppTypography::body(13, {.color = p.mutedText}),
                                         .maxLines = 2,
                                         .overflow = ui::TextOverflow::ellipsis}));
    }
    ui::Ref card = ui::Box(
        {.padding = ui::Insets::all(18),
         .decoration = {.color = p.brand.withOpacity(0.12),
                        .radius = 20,
                        .border = ui::Border::all(p.brand.withOpacity(0.35), 1)}},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {ui::Box({.width = 44, .height = 44, .decoration = {.color = p.brand, .shape = ui::Shape::circle}},
                         ui::Center(NavIcon(NavMark::browse, {.size = 22, .color = ui::Color::white}))),
                 ui::Gap(14),
                 ui::Expanded(
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(words))),
                 ui::Gap(10), AppIcon(AppIcons::chevronRight, {.size = 20, .stroke = 2, .color = p.mutedText})}));
    // The card fills the width inside the margins up to 720 and is centred beyond that, so it does
    // not stretch across a wide window.
    return ui::Padding({.horizontal = 16},
                       ui::Center(ui::ConstrainedBox({.maxWidth = 720}, Tactile({.onTap = onTap, .scale = 0.98}, card,
                                                                                ui::Key("closing-card")))));
  });
}

}  // namespace bl
