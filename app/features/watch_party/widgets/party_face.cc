/*
 * Draws a picture cropped to a circle when there is a web address for it, and otherwise a grey
 * disc with the letter from faceLetter.
 */
#include "features/watch_party/widgets/party_face.h"

#include <glib.h>

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl::party {

// Trims first, so "  ana" gives "A". The UTF-8 check comes before the step to the next character,
// which relies on valid text; a letter of several bytes is taken whole.
std::string faceLetter(const std::string& name) {
  const std::string t = trimText(name);
  if (t.empty() || !g_utf8_validate(t.c_str(), -1, nullptr)) return "?";
  const char* next = g_utf8_next_char(t.c_str());
  return upperText(std::string_view(t.c_str(), next - t.c_str()));
}

ui::Ref PartyFace(double size, const std::optional<std::string>& image, const std::string& name) {
  // Anything that doesn't start with "http", an empty string included, falls through to the
  // letter.
  if (image && image->rfind("http", 0) == 0)
    return ui::ClipOval(
        ui::Image(platform::networkImage(*image), {.width = size, .height = size, .fit = ui::BoxFit::cover}));
  return ui::Box(
      {.width = size, .height = size, .decoration = {.color = ui::Color(0xff3F3F46), .shape = ui::Shape::circle}},
      ui::Center(ui::Text(faceLetter(name),
                          {.style = AppTypography::body(size * 0.4, {.color = ui::Color::white, .weight = 700})})));
}

}  // namespace bl::party
