/*
 * Builds a studio's page by giving the generic page of titles a header and a function that fetches
 * the titles by id. The header comes from the title and picture passed in, not from the fetched
 * titles.
 */
#include "features/studio/studio_screen.h"

#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "features/content/section_controls.h"
#include "features/person/data/credit_titles.h"
#include "features/person/person_screen.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"

namespace bl {

ui::Ref StudioHeader(const std::string& title, const std::optional<std::string>& picture) {
  // Captured by value, because the builder runs after this call has returned and the references
  // may be gone.
  return ui::Builder([title, picture](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    // Logos are drawn on white, as in the credits.
    ui::Ref initial = ui::Center(
        ui::Text(initialOf(title), {.style = AppTypography::head(30, {.color = ui::Color(0xFF333333)})}));
    // The title's initial stands in both when there is no picture and when loading it fails.
    ui::Ref logo = initial;
    if (picture) {
      // The size follows the screen's density: a ratio of 1.25 asks for 300 pixels.
      const long pixels = std::lround(ui::MediaQuery::of(cx).devicePixelRatio * 240);
      // While the logo loads the tile stays blank, so the initial does not flash up before it.
      logo = ui::Image(platform::networkImage(cdnImage(*picture, static_cast<double>(pixels))),
                       {.fit = ui::BoxFit::contain,
                        .placeholder = [](ui::Context&) { return ui::Nothing(); },
                        .error = [initial](ui::Context&, const std::string&) { return initial; }});
    }
    // The padding of 12 on each side leaves the logo 72 of the 96.
    ui::Ref tile = ui::Box({.width = 96,
                            .height = 96,
                            .padding = ui::Insets::all(12),
                            .decoration = {.color = ui::Color::white, .radius = ui::Radius(20)},
                            .clip = true},
                           logo);
    return ui::Keyed(
        ui::Key("studio-header"),
        ui::Padding(
            {.horizontal = 16, .top = 4, .bottom = 8},
            ui::Row({tile, ui::Gap(20),
                     ui::Expanded(ui::Column(
                         {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                         {ui::Text(upperText(tr("Studio")),
                                   {.style = AppTypography::head(11.5, {.color = p.mutedText, .letterSpacing = 0.8})}),
                          ui::Gap(6),
                          ui::Text(title, {.style = AppTypography::head(26, {.color = p.text, .weight = 700}),
                                           .maxLines = 2,
                                           .overflow = ui::TextOverflow::ellipsis})}))})));
  });
}

ui::Ref StudioScreen(std::int64_t id, std::string title, std::optional<std::string> picture) {
  // Must come before the next statement, which moves title and leaves it unusable for the header.
  ui::Ref header = StudioHeader(title, picture);
  // The lambda is a coroutine, and its captured id lives in the lambda object, not in the
  // coroutine's frame; that object has to last as long as the fetch.
  return CreditTitlesPage(std::move(title), std::move(header), base::keeping([id]() -> base::Task<ApiPage> {
                            auto call = fetchStudioTitles(id);
                            co_return co_await call;
                          }),
                          ui::Key("studio-screen-" + std::to_string(id)));
}

}  // namespace bl
