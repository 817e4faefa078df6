/*
 * Builds the facts table and the credits of a title's page, and opens the person and studio pages
 * that the credits lead to. DetailMeta and DetailCredits return null when they have nothing to
 * show; otherwise they return builders holding their own copy of the title. DetailCredits puts
 * person grids and a studio list under section headings, and each grid or list keeps its own
 * expanded flag, flipped through ShowMoreRow. A scope string made in DetailCredits travels through
 * the grid and the card to openPerson, so that the person page can pair its portrait with the one
 * tapped.
 */
#include "features/content/people/detail_meta.h"

#include <cmath>
#include <set>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/person_hero.h"
#include "core/widgets/tactile.h"
#include "features/content/section_controls.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "platform/images/network_image.h"
#include "ui/animation/implicit.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/hero.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

// The label is translated here, so callers pass the untranslated text, while the value is shown as
// given. The fixed label width lines the values up from row to row. Without maxLines the value
// wraps freely.
ui::Ref metaRow(const AppColors& p, const std::string& label, const std::string& value, double opacity, int weight,
                std::optional<int> maxLines = std::nullopt) {
  return ui::Padding(
      {.vertical = 8},
      ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
              {ui::Sized({.width = 150},
                         ui::Text(upperText(tr(label)),
                                  {.style = AppTypography::head(11.5, {.color = p.mutedText, .letterSpacing = 0.8})})),
               ui::Expanded(ui::Text(
                   value, {.style = AppTypography::body(14, {.color = p.text.withOpacity(opacity), .weight = weight}),
                           .maxLines = maxLines,
                           .overflow = ui::TextOverflow::ellipsis}))}));
}

ui::Ref initialBox(const AppColors& p, const std::string& name, double size) {
  return ui::Box({.decoration = {.color = p.muted}, .alignment = ui::Alignment::center},
                 ui::Text(initialOf(name), {.style = AppTypography::head(size, {.color = p.mutedText})}));
}

// The portrait is a square as wide as the card. The initial stands in both when there is no photo
// and when loading one fails, and its size follows the card: a width of 100 gives 30.
ui::Ref personCard(ui::Context& cx, const CreditedPerson& person, double width, const std::string& scope) {
  const AppColors& p = c(cx);
  ui::Ref fallback = initialBox(p, person.name, width * 0.3);
  ui::Ref portrait = fallback;
  if (person.photo) {
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    // The size asked for is in device pixels, so a card 120 wide on a screen with ratio 2 asks for
    // 240.
    portrait = ui::Image(cdnProvider(*person.photo, CdnBucket::w200, width * dpr),
                         {.fit = ui::BoxFit::cover,
                          .placeholder = [fill = p.muted](ui::Context&) { return ui::ColoredBox(fill); },
                          .error = [fallback](ui::Context&, const std::string&) { return fallback; }});
  }
  portrait = PersonHero(scope, person.personId, 24, ui::Sized({.width = width, .height = width}, portrait));
  ui::Refs lines{portrait, ui::Gap(8),
                 ui::Text(person.name, {.style = AppTypography::prose(p.text, 14, {.weight = 600}),
                                        .maxLines = 2,
                                        .overflow = ui::TextOverflow::ellipsis}),
                 ui::Text(person.role, {.style = AppTypography::prose(p.mutedText, 12.5),
                                        .maxLines = 1,
                                        .overflow = ui::TextOverflow::ellipsis})};
  ui::Ref card = ui::Sized(
      {.width = width}, ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                   std::move(lines)));
  std::function<void()> tap;
  // The callback copies the person because the grid's list of people is local to one layout pass
  // and gone by the time of a tap. Without an id it stays empty, as there is no page to open.
  if (person.personId) tap = [&cx, person, scope] { openPerson(cx, person, scope); };
  // People without an id all get 0 here, so the name is what tells their cards apart.
  return ui::Keyed(ui::Key("person-" + std::to_string(person.personId.value_or(0)) + "-" + person.name),
                   Tactile({.onTap = tap, .scale = 0.955}, card));
}

// The logo tile is white and its initial dark whatever the theme; only the row around them takes
// theme colours.
ui::Ref studioRow(ui::Context& cx, const Studio& studio) {
  const AppColors& p = c(cx);
  ui::Ref initial =
      ui::Center(ui::Text(studio.initial(), {.style = AppTypography::head(16, {.color = ui::Color(0xFF333333)})}));
  ui::Ref logo = initial;
  if (studio.photo) {
    // Rounded so that fractional ratios still give whole pixels: 1.25 asks for 200.
    const long pixels = std::lround(ui::MediaQuery::of(cx).devicePixelRatio * 160);
    // While the logo loads the white tile stays empty; the initial appears only if there is no
    // photo or it fails.
    logo = ui::Image(platform::networkImage(cdnImage(*studio.photo, static_cast<double>(pixels))),
                     {.fit = ui::BoxFit::contain,
                      .placeholder = [](ui::Context&) { return ui::Nothing(); },
                      .error = [initial](ui::Context&, const std::string&) { return initial; }});
  }
  ui::Ref tile = ui::Box({.width = 48,
                          .height = 48,
                          .padding = ui::Insets::all(6),
                          .decoration = {.color = ui::Color::white, .radius = ui::Radius(10)},
                          .clip = true},
                         logo);
  ui::Ref row = ui::Box(
      {.padding = ui::Insets::all(10),
       .decoration = {.color = p.card, .radius = ui::Radius(14), .border = ui::Border::all(p.line, 1)}},
      ui::Row({tile, ui::Gap(12),
               ui::Expanded(ui::Text(studio.title, {.style = AppTypography::prose(p.text, 14.5, {.weight = 600}),
                                                    .maxLines = 1,
                                                    .overflow = ui::TextOverflow::ellipsis}))}));
  std::function<void()> tap;
  if (studio.id) tap = [&cx, studio] { openStudio(cx, studio); };
  return ui::Keyed(ui::Key("studio-" + std::to_string(studio.id.value_or(0)) + "-" + studio.title),
                   Tactile({.onTap = tap, .scale = 0.955}, row));
}

// Lays out people in as many columns as the width allows and, when a row limit is set, folds the
// rest away. The flag lives in the state, so a resize does not fold an opened grid.
class PersonGridState : public ui::State<PersonGrid> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const bool desktop = DesktopShell::of(cx);
    return ui::LayoutBuilder([this, desktop](ui::Context& cx, const ui::Constraints& k) {
      const PersonGrid& v = view();
      // Duplicates go before anything is counted, so the limit and the hidden count are about
      // distinct people.
      const auto people = uniquePeople(v.people);
      const int columns = personColumns(k.maxWidth, desktop);
      // Two rows of four columns give a limit of 8. Without a row limit everyone is shown and no
      // button appears.
      const std::size_t limit = v.rows ? static_cast<std::size_t>(columns * *v.rows) : people.size();
      const bool collapsible = v.rows && collapses(people.size(), limit);
      // When too few would be hidden to be worth a button, all are shown, even past the row limit.
      const std::size_t shown = collapsible && !_expanded ? limit : people.size();
      // The 12 must equal the spacing of the Wrap below, or the cards would no longer fill a row
      // exactly. At 1000 wide with 7 columns, 72 goes to gaps and each card gets about 132.6.
      const double width = (k.maxWidth - (columns - 1) * 12) / columns;
      ui::Refs cards;
      for (std::size_t i = 0; i < shown; ++i) cards.push_back(personCard(cx, people[i], width, v.scope));
      ui::Refs parts{ui::Wrap({.spacing = 12, .runSpacing = 16}, std::move(cards))};
      if (collapsible) {
        parts.push_back(ui::Gap(16));
        // The button stays once the grid is open, so that it can be folded again. The count passed
        // is the same in both states.
        parts.push_back(ShowMoreRow(static_cast<std::int64_t>(people.size() - limit), _expanded,
                                    [this] { setState([&] { _expanded = !_expanded; }); }));
      }
      return ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                        std::move(parts));
    });
  }

 private:
  bool _expanded = false;
};

// Shows three studios until opened. Unlike the person grid it folds even for a single extra one:
// four studios give three rows and "Show 1 more".
class StudioListState : public ui::State<StudioList> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const auto& studios = view().studios;
    const bool more = studios.size() > 3;
    const std::size_t shown = more && !_expanded ? 3 : studios.size();
    ui::Refs parts;
    for (std::size_t i = 0; i < shown; ++i) {
      if (i > 0) parts.push_back(ui::Gap(12));
      parts.push_back(studioRow(cx, studios[i]));
    }
    if (more) {
      parts.push_back(ui::Gap(16));
      parts.push_back(ShowMoreRow(static_cast<std::int64_t>(studios.size() - 3), _expanded,
                                  [this] { setState([&] { _expanded = !_expanded; }); }));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts));
  }

 private:
  bool _expanded = false;
};

// The gap is part of the block, so sections can be stacked one after another without the caller
// adding space between them.
ui::Ref titled(const std::string& title, ui::Ref child) {
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    {ui::Gap(40), ui::make<DetailSection>(title, std::nullopt, std::move(child))});
}

}  // namespace

// The heading sits on a thin line with the child below it. The count is text the caller has
// already formatted, and its gap is added only along with it.
ui::Ref DetailSection::build(ui::Context& cx) const {
  const AppColors& p = c(cx);
  ui::Refs head{ui::Box({.width = 4, .height = 20, .decoration = {.color = p.ring, .radius = ui::Radius(2)}}),
                ui::Gap(10), ui::Text(title, {.style = AppTypography::head(20, {.color = p.ink})})};
  if (count) {
    head.push_back(ui::Gap(8));
    head.push_back(ui::Text(*count, {.style = AppTypography::body(14, {.color = p.mutedText})}));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    {ui::Box({.padding = {0, 0, 0, 12}, .decoration = {.border = {.bottom = {p.line, 1}}}},
                             ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(head))),
                     ui::Gap(16), child});
}

// Keeps no state: the caller owns the flag, flips it in onTap and builds the row again with the
// new value. hiddenCount is used only while folded.
ui::Ref ShowMoreRow(std::int64_t hiddenCount, bool expanded, std::function<void()> onTap) {
  // The Builder supplies the context that the theme colours are read from, since the function is
  // given none.
  return ui::Builder([hiddenCount, expanded, onTap](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref chevron = ui::AnimatedRotation(expanded ? 0.5 : 0, {.durationMs = 180},
                                           AppIcon(AppIcons::chevronDown, {.size = 14, .color = p.text}));
    return ui::Keyed(
        ui::Key("show-more-row"),
        Tactile({.onTap = onTap, .scale = 0.955},
                ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                        {ui::Text(expanded ? tr("Show less") : trf("Show {0} more", {std::to_string(hiddenCount)}),
                                  {.style = AppTypography::head(13.5, {.color = p.text})}),
                         ui::Gap(6), chevron})));
  });
}

// Keeps the first entry for each id, in the original order, so ids 5, 7, 5 come out as 5, 7 and
// the role on the last entry is dropped. People without an id are all kept, as nothing shows that
// they are the same.
std::vector<CreditedPerson> uniquePeople(const std::vector<CreditedPerson>& people) {
  std::vector<CreditedPerson> out;
  std::set<std::int64_t> seen;
  for (const CreditedPerson& person : people) {
    // The insert runs only when there is an id, and its second value is false when that id was
    // already seen.
    if (person.personId && !seen.insert(*person.personId).second) continue;
    out.push_back(person);
  }
  return out;
}

// Off the desktop it is four columns at any width. On it, each column takes 132 for the card and
// 12 for the gap, with one gap fewer than columns, hence the added 12: a width of 707 gives 4
// columns and 708 gives 5.
int personColumns(double width, bool desktop) {
  if (!desktop) return 4;
  return std::max(4, static_cast<int>((width + 12) / 144));
}

// Folds only when at least half the limit, rounded up, would be hidden: with a limit of 8, 11
// people are all shown but 12 fold to 8. The first test must stay first, because the subtraction
// is unsigned and would wrap around for a smaller count.
bool collapses(std::size_t count, std::size_t limit) { return count > limit && count - limit >= (limit + 1) / 2; }

ui::Ref DetailMeta(const ContentDetail& d) {
  // These are the same four fields that make the rows below. A new row needs its field here too,
  // or a title with only that fact would show no table.
  if (!d.parentalRating && d.origins.empty() && d.audience.empty() && d.tags.empty()) return nullptr;
  // The title is captured by value because the builder runs later, when the caller's object may be
  // gone.
  return ui::Builder([d](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs rows;
    if (d.parentalRating) rows.push_back(metaRow(p, "Parental rating", *d.parentalRating, 0.95, 600));
    if (!d.origins.empty()) rows.push_back(metaRow(p, "Country of origin", joinText(d.origins, ", "), 0.85, 500));
    if (!d.audience.empty()) rows.push_back(metaRow(p, "Audience", joinText(d.audience, ", "), 0.75, 500));
    // Tags are the one row held to two lines, with the rest cut off by an ellipsis.
    if (!d.tags.empty()) rows.push_back(metaRow(p, "Tags", joinText(d.tags, ", "), 0.65, 400, 2));
    return ui::Keyed(
        ui::Key("detail-facts"),
        ui::Padding({.top = 40}, ui::Box({.padding = {0, 8, 0, 0}, .decoration = {.border = {.top = {p.line, 1}}}},
                                         ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                                     .mainAxisSize = ui::MainAxisSize::min},
                                                    std::move(rows)))));
  });
}

// Stacks directors, actors and studios, or sets the studios beside the people on a wide desktop
// page. Empty groups get no heading.
ui::Ref DetailCredits(const ContentDetail& d) {
  if (d.directors.empty() && d.actors.empty() && d.studios.empty()) return nullptr;
  return ui::Builder([d](ui::Context& cx) {
    // With the group added, title 42 gives "credits/42/directors" and "credits/42/actors", so
    // someone who both directs and acts has a separate portrait scope in each grid.
    const std::string scope = "credits/" + std::to_string(d.contentId);
    ui::Refs people;
    if (!d.directors.empty()) {
      // No row limit is passed, so directors are never folded; the actors below are limited to two
      // rows.
      people.push_back(titled(d.directors.size() == 1 ? tr("Director") : tr("Directors"),
                              ui::make<PersonGrid>(d.directors, scope + "/directors", std::nullopt)));
    }
    if (!d.actors.empty()) people.push_back(titled(tr("Actors"), ui::make<PersonGrid>(d.actors, scope + "/actors", 2)));
    ui::Ref studios = d.studios.empty() ? nullptr : titled(tr("Studios"), ui::make<StudioList>(d.studios));
    const bool desktop = DesktopShell::of(cx);
    return ui::Keyed(
        ui::Key("detail-credits"),
        ui::LayoutBuilder([people, studios, desktop](ui::Context&, const ui::Constraints& k) -> ui::Ref {
          ui::Ref peopleColumn =
              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, people);
          // The width is that of the space given to the credits, not of the window. At 928, the
          // gap leaves 880, shared 12 to 10 as 480 for the people and 400 for the studios. Each
          // person grid then counts its columns from its own share.
          if (desktop && studios && k.maxWidth >= 928) {
            return ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                           {ui::Expanded(peopleColumn, 12), ui::Gap(48), ui::Expanded(studios, 10)});
          }
          // The layout builder can run again on a resize, so the studios are added to a copy and
          // the captured list stays as it was.
          ui::Refs all = people;
          if (studios) all.push_back(studios);
          return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                            std::move(all));
        }));
  });
}

std::unique_ptr<ui::StateBase> PersonGrid::createState() const { return std::make_unique<PersonGridState>(); }
std::unique_ptr<ui::StateBase> StudioList::createState() const { return std::make_unique<StudioListState>(); }

// Does nothing for a person without an id. The role on the card goes along as a list of one, or an
// empty list when there is none.
void openPerson(ui::Context& cx, const CreditedPerson& person, const std::string& heroScope) {
  if (!person.personId) return;
  std::vector<std::string> roles;
  if (!person.role.empty()) roles.push_back(person.role);
  // An empty scope means there is no portrait to fly from, and is passed on as none.
  std::optional<std::string> scope;
  if (!heroScope.empty()) scope = heroScope;
  // The builder owns copies of what it needs, since it may run after the caller's person is gone.
  ui::PageRouteOptions o{.builder = [id = *person.personId, name = person.name, photo = person.photo, roles,
                                     scope](ui::Context&) { return ShellLinks::personScreen(id, name, photo, roles, scope); }};
  // The expanding route: the page fades in while the portrait flies over from the card.
  if (scope && !ui::reducedMotion()) {
    // Without a scope, or with reduced motion, the route keeps its default transition and
    // durations.
    o.transition = ui::PageTransition::fade;
    o.durations = {.forwardMs = 400, .reverseMs = 250};
  }
  auto route = ui::pageRoute(std::move(o));
  // The push is a task of its own; spawning it lets the tap handler return without waiting for it.
  base::spawn(ui::Navigator::of(cx).push(std::move(route)));
}

// As with people, a studio without an id opens nothing. No portrait flies here, so the route keeps
// its default transition.
void openStudio(ui::Context& cx, const Studio& studio) {
  if (!studio.id) return;
  auto route = ui::pageRoute({.builder = [id = *studio.id, title = studio.title, photo = studio.photo](ui::Context&) {
    return ShellLinks::studioScreen(id, title, photo);
  }});
  base::spawn(ui::Navigator::of(cx).push(std::move(route)));
}

}  // namespace bl
