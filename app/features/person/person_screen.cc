#include "features/person/person_screen.h"

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/person_hero.h"
#include "features/collection/collection_screen.h"
#include "features/content/section_controls.h"
#include "features/person/data/credit_titles.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

constexpr double kPortrait = 112;

std::string joined(const std::vector<std::string>& roles) {
  std::string out;
  for (const auto& r : roles) {
    if (trimText(r).empty()) continue;
    if (!out.empty()) out += " · ";
    out += r;
  }
  return out;
}

ui::Ref portrait(ui::Context& cx, const PersonPage& person) {
  const AppColors& p = c(cx);
  ui::Ref initial = ui::Box(
      {.decoration = {.color = p.muted}, .alignment = ui::Alignment::center},
      ui::Text(initialOf(person.name), {.style = AppTypography::head(kPortrait * 0.3, {.color = p.mutedText})}));
  ui::Ref face = initial;
  if (person.photo) {
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    face = ui::Image(cdnProvider(*person.photo, CdnBucket::w200, kPortrait * dpr),
                     {.fit = ui::BoxFit::cover,
                      .placeholder = [fill = p.muted](ui::Context&) { return ui::ColoredBox(fill); },
                      .error = [initial](ui::Context&, const std::string&) { return initial; }});
  }
  return PersonHero(person.heroScope, person.id, 24,
                    ui::Keyed(ui::Key("person-portrait"), ui::Sized({.width = kPortrait, .height = kPortrait}, face)));
}

}  // namespace

ui::Ref PersonHeader(const PersonPage& person) {
  return ui::Builder([person](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Refs lines = {ui::Text(person.name, {.style = AppTypography::head(26, {.color = p.text, .weight = 700}),
                                             .maxLines = 2,
                                             .overflow = ui::TextOverflow::ellipsis})};
    if (const std::string roles = joined(person.roles); !roles.empty()) {
      lines.push_back(ui::Gap(6));
      lines.push_back(ui::Text(roles, {.style = AppTypography::body(13.5, {.color = p.mutedText}), .maxLines = 2}));
    }
    return ui::Keyed(
        ui::Key("person-header"),
        ui::Padding({.horizontal = 16, .top = 4, .bottom = 8},
                    ui::Row({portrait(cx, person), ui::Gap(20),
                             ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start,
                                                      .mainAxisSize = ui::MainAxisSize::min},
                                                     std::move(lines)))})));
  });
}

ui::Ref CreditTitlesPage(std::string title, ui::Ref header, std::function<base::Task<ApiPage>()> load, ui::Key key) {
  CollectionScreenOptions o{.title = std::move(title),
                            .filterable = true,
                            .showWatchStatus = false,
                            .layout = CollectionLayout::standard,
                            .showCount = true,
                            .allowListView = true,
                            .numbered = true,
                            .header = std::move(header),
                            .load = std::move(load)};
  return ui::make<CollectionScreen>(std::move(o), std::move(key));
}

ui::Ref PersonScreen(PersonPage person) {
  const std::int64_t id = person.id;
  return CreditTitlesPage(person.name, PersonHeader(person), base::keeping([id]() -> base::Task<ApiPage> {
                            auto call = fetchPersonTitles(id);
                            co_return co_await call;
                          }),
                          ui::Key("person-screen-" + std::to_string(id)));
}

}  // namespace bl
