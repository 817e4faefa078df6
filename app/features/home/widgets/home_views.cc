/*
 * Builds the home's shared pieces: button, title card, poster rail, note and loading skeleton.
 * PosterRail hands its options to PosterRailSection, whose card callback goes through
 * homeFlyingCard to homeCard, and a tap there ends in openContentDetail. Pieces that take no
 * context are wrapped in a builder where they need one, so theme colours and sizes are looked up
 * when the piece is built and not when it is described.
 */
#include "features/home/widgets/home_views.h"

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/content_card.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/skeleton.h"
#include "features/amharic/widgets/am_views.h"
#include "features/home/widgets/expand_route.h"
#include "features/home/widgets/poster_rail_section.h"
#include "features/home/widgets/rail_controls.h"
#include "features/shell/shell_links.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/image/image_view.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

constexpr double kRailHeight = 290;
constexpr double kRailNoteHeight = 310;

// Starts from the theme's body style, so whatever isn't overridden here, such as the font, follows
// the theme.
ui::TextStyle style(ui::Context& cx, double size, int weight, ui::Color color) {
  ui::TextStyle s = AppTheme::of(cx).textTheme.bodyMedium;
  s.size = size;
  s.weight = weight;
  s.color = color;
  return s;
}

}  // namespace

ui::Ref HomeButton(std::string label, std::function<void()> onTap, std::string key, bool busy) {
  // Captures by value, since the builder runs after HomeButton has returned and its parameters are
  // gone.
  return ui::Builder([=](ui::Context& cx) {
    ui::Ref box =
        ui::Box({.padding = ui::Insets::symmetric(18, 10), .decoration = {.color = c(cx).primary, .radius = 999}},
                ui::Text(busy ? tr("Working…") : label, {.style = style(cx, 14, 600, c(cx).onPrimary)}));
    // While busy the button gets an empty handler, so a second tap can't start the work again.
    ui::Ref button = ui::GestureDetector({.onTap = busy ? std::function<void()>() : onTap}, box);
    return key.empty() ? button : ui::Keyed(ui::Key(key), button);
  });
}

void openContentDetail(ui::Context& cx, std::int64_t contentId) {
  ShellLinks::openContentDetail(cx, contentId, std::nullopt);
}

// Facts the title lacks stay unset on the card: an empty poster becomes nullopt, and an empty
// rating or a year of 0 is left out.
ui::Ref homeCard(ui::Context& cx, const ApiContent& t, bool withNote, bool withType, double width) {
  ContentCard::Fields f;
  f.title = t.title;
  f.poster = t.poster.empty() ? std::nullopt : std::optional(t.poster);
  f.width = width;
  f.contentId = t.contentId;
  f.contentType = t.contentType;
  if (t.runtimeMinutes) f.runtimeMinutes = static_cast<int>(*t.runtimeMinutes);
  if (std::string r = t.rating(); !r.empty()) f.rating = r;
  if (t.year() > 0) f.year = t.year();
  if (withNote) f.note = t.updateNote;
  if (withType) f.typeLabel = t.typeLabel();
  // The tap handler keeps this copy and not the title, which may be gone by then. The context is
  // held by reference, so it must still exist when the card is tapped.
  const std::int64_t id = t.contentId;
  f.onTap = [&cx, id] {
    AmRowScope::noteTap(cx, id);
    openContentDetail(cx, id);
  };
  return ui::make<ContentCard>(std::move(f), ui::Key("card-" + std::to_string(id)));
}

// The rail key goes in beside the content id because one title can appear in several rails, and
// the id alone wouldn't tell those cards apart.
ui::Ref homeFlyingCard(ui::Context& cx, const ApiContent& t, const std::string& railKey, bool withNote, bool withType) {
  return ExpandHero(railKey, t.contentId, homeCard(cx, t, withNote, withType));
}

ui::Ref PosterRail(RailOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    // The card callback holds this shared list, so the indexes it is given match the count passed
    // with it.
    auto titles = std::make_shared<std::vector<ApiContent>>(o.titles);
    std::function<void()> more;
    // Stays empty when the options have no onMore, so the section then gets no tap handler.
    if (o.onMore) more = [&cx, f = o.onMore, key = o.railKey] { f(cx, key); };
    return PosterRailSection({.title = o.title,
                              .tagline = o.tagline,
                              .trailing = o.trailing,
                              .trailingWidth = o.trailingWidth,
                              .onTap = more,
                              .count = static_cast<int>(titles->size()),
                              .card =
                                  [titles, o](ui::Context& cx, int i) {
                                    return homeFlyingCard(cx, (*titles)[static_cast<std::size_t>(i)], o.railKey,
                                                          o.withNote, o.withType);
                                  },
                              .extraLine = o.withNote,
                              .railKey = o.railKey});
  });
}

ui::Ref RailNote(std::string text) {
  return ui::Builder([text](ui::Context& cx) {
    return ui::Padding({.horizontal = 16, .bottom = 16},
                       ui::Text(text, {.style = AppTypography::body(14, {.color = c(cx).mutedText})}));
  });
}

// The hero's block (square corners, as high as the hero would be) and two poster rails, under one shimmer.
ui::Ref HomeSkeleton() {
  // Makes a new rail on each call, as the column below needs two. Six cards with their gaps may be
  // wider than the screen, so the clip cuts off whatever runs over the edge.
  auto rail = [] {
    ui::Refs cards;
    for (int i = 0; i < 6; ++i) {
      cards.push_back(ui::make<SkeletonPosterCard>(kHomeCardWidth));
      cards.push_back(ui::Gap(10));
    }
    return ui::Padding({.all = 16}, ui::ClipRect(ui::Sized({.height = kRailHeight}, ui::Row({}, std::move(cards)))));
  };
  // The height depends on the width the layout really grants, which is known only inside a
  // LayoutBuilder. Taking it from heightFor and not from a fixed number keeps the rails below from
  // jumping when the hero takes this block's place.
  ui::Ref hero = ui::LayoutBuilder([](ui::Context& cx, const ui::Constraints& k) {
    const double height =
        HomeHeroMetrics::heightFor(desktopLayoutOf(cx), k.maxWidth, ui::MediaQuery::of(cx).size.height);
    return ui::Keyed(ui::Key("hero-skeleton"), ui::make<Skeleton>(std::nullopt, height, 0));
  });
  return ui::Keyed(ui::Key("home-skeleton"),
                   ui::make<SkeletonShimmer>(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                        {hero, ui::Gap(12), rail(), rail()})));
}

}  // namespace bl
