/*
 * Builds the pictures of people and circles and the pill button of social rows. CircleCrestView
 * picks a circle's picture in a fixed order: its photo, then a fan of its film posters, then a
 * monogram on a colour worked out from the name. A photo or poster that is absent or fails to load
 * ends as a text tile, so its place is not left blank. Views that need the theme or the screen's
 * pixel ratio are wrapped in a Builder whose lambda holds its own copies, because it may run after
 * the caller's arguments are gone.
 */
#include "features/circle/widgets/circle_avatars.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/tactile.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr double kPi = 3.14159265358979323846;

ui::Color hsl(double hue, double s, double l) {
  const double c = (1 - std::abs(2 * l - 1)) * s;
  const double h = hue / 60;
  const double x = c * (1 - std::abs(std::fmod(h, 2) - 1));
  double r = 0, g = 0, b = 0;
  if (h < 1) r = c, g = x;
  else if (h < 2) r = x, g = c;
  else if (h < 3) g = c, b = x;
  else if (h < 4) g = x, b = c;
  else if (h < 5) r = x, b = c;
  else r = c, b = x;
  const double m = l - c / 2;
  auto byte = [m](double v) { return static_cast<std::uint32_t>(std::lround((v + m) * 255)); };
  return ui::Color(0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b));
}

// CircleFace uses this both without a photo and after a failed load, so the two cases look alike.
// The tile is square and is rounded by the caller's ClipOval.
ui::Ref initialTile(ui::Context& cx, const std::string& text, double size) {
  const AppColors& p = c(cx);
  return ui::Box({.width = size, .height = size, .decoration = {.color = p.muted}, .alignment = ui::Alignment::center},
                 ui::Text(text, {.style = AppTypography::head(size * 0.42, {.color = p.mutedText, .weight = 700}),
                                 .maxLines = 1}));
}

// The monogram tile of a poster that has no picture.
ui::Ref monogramTile(ui::Context& cx, const std::string& text, double size) {
  // The box has no width or height of its own and relies on the card around it; size only sets the
  // lettering. At size 44 the text would be 7.92, so the clamp lifts it to 8.
  const AppColors& p = c(cx);
  return ui::Box({.padding = ui::Edges{.all = 2}, .decoration = {.color = p.muted}, .alignment = ui::Alignment::center},
                 ui::Text(CircleCrest::monogram(text),
                          {.style = AppTypography::head(std::clamp(size * 0.18, 8.0, 14.0),
                                                        {.color = p.mutedText, .weight = 700}),
                           .maxLines = 1}));
}

ui::Ref poster(ui::Context& cx, const CircleFilm& film, const std::string& circleName, double w, double size) {
  // An empty title counts as none, so the tile takes its letters from the circle's name instead.
  const std::string fallback = film.title && !film.title->empty() ? *film.title : circleName;
  const auto photo = photoOf(film.poster);
  if (!photo) return monogramTile(cx, fallback, size);
  const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
  const AppColors& p = c(cx);
  // The requested width is in device pixels: a poster 29 wide at a ratio of 2 asks for 58.
  return ui::Image(cdnProvider(*photo, CdnBucket::w320, std::round(w * dpr)),
                   {.fit = ui::BoxFit::cover,
                    .placeholder = [bg = p.muted](ui::Context&) { return ui::Box({.decoration = {.color = bg}}); },
                    .error = [fallback, size](ui::Context& cx, const std::string&) {
                      return monogramTile(cx, fallback, size);
                    }});
}

// Reads the front film, so the list must hold at least one; CircleCrestView only takes this path
// with films present.
std::string stackLabel(const CircleCrestOptions& o) {
  const std::optional<std::string>& title = o.films.front().title;
  if (o.live) return trf("Watching {0} now", {title && !title->empty() ? *title : tr("a film")});
  return title.value_or("");
}

}  // namespace

// The scheme test is case-sensitive and looks only at the start of the trimmed text. The result is
// the trimmed address, so passing it through again, as CircleCrestView and CircleFace do between
// them, changes nothing.
std::optional<std::string> photoOf(const std::optional<std::string>& address) {
  if (!address) return std::nullopt;
  std::string t = trimText(*address);
  if (t.rfind("http://", 0) == 0 || t.rfind("https://", 0) == 0) return t;
  return std::nullopt;
}

ui::Ref CircleFace(double size, const std::optional<std::string>& image, const std::string& initial) {
  const std::optional<std::string> photo = photoOf(image);
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    if (!photo) return ui::ClipOval(initialTile(cx, initial, size));
    const int px = static_cast<int>(std::lround(size * ui::MediaQuery::of(cx).devicePixelRatio));
    const ui::Color muted = c(cx).muted;
    return ui::ClipOval(ui::Sized(
        {.width = size, .height = size},
        ui::Image(ui::resizedImage(platform::networkImage(*photo), {.width = px}),
                  {.fit = ui::BoxFit::cover,
                   .placeholder = [muted](ui::Context&) { return ui::Box({.decoration = {.color = muted}}); },
                   .error = [initial, size](ui::Context& cx, const std::string&) {
                     return initialTile(cx, initial, size);
                   }})));
  });
}

std::string CircleCrest::monogram(const std::string& name) {
  // A bracketed part becomes a space rather than nothing, so the words on either side stay apart:
  // "The Matrix (1999)" gives "TM".
  static const Pattern parenthesised(R"(\([^)]*\))");
  const std::string plain = parenthesised.replaceAll(name, " ");
  std::vector<std::string> words;
  std::string kept;
  // The walk below steps by character and needs valid UTF-8, so this check must come first.
  if (!g_utf8_validate(plain.data(), static_cast<gssize>(plain.size()), nullptr)) return "?";
  for (const char* at = plain.c_str();; at = g_utf8_next_char(at)) {
    // The end of the string is read as a space, which stores the last word before the loop breaks.
    const gunichar ch = *at ? g_utf8_get_char(at) : ' ';
    if (g_unichar_isspace(ch)) {
      if (!kept.empty()) words.push_back(std::move(kept));
      kept.clear();
    } else if (g_unichar_isalpha(ch) || g_unichar_isdigit(ch)) {
      // Other characters are dropped without ending the word: "Spider-Man" is one word and gives
      // "S", while the lone sign in "Tom & Jerry" adds no word and leaves "TJ".
      kept.append(at, g_utf8_next_char(at) - at);
    }
    if (!*at) break;
  }
  if (words.empty()) return "?";
  auto first = [](const std::string& w) {
    // A character takes at most six bytes here, so the zeroed buffer always keeps a terminator.
    char out[8] = {};
    g_unichar_to_utf8(g_unichar_toupper(g_utf8_get_char(w.c_str())), out);
    return std::string(out);
  };
  return first(words[0]) + (words.size() >= 2 ? first(words[1]) : std::string());
}

// A rolling hash over code points that wraps in 32 bits, so one spelling always gets one colour.
// "AB" gives 65 * 31 + 66 = 2081, which leaves 281 degrees. Changing the arithmetic would recolour
// existing circles.
int CircleCrest::hue(const std::string& name) {
  std::uint32_t value = 0;
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return 0;
  for (const char* at = name.c_str(); *at; at = g_utf8_next_char(at)) value = value * 31u + g_utf8_get_char(at);
  return static_cast<int>(value % 360u);
}

// Fill and letters share one hue and differ in lightness, 0.20 against 0.80, which keeps the text
// readable whatever the name.
ui::Ref CircleBadge(double size, const std::string& name) {
  const double hue = CircleCrest::hue(name);
  return ui::Box({.width = size,
                  .height = size,
                  .decoration = {.color = hsl(hue, 0.32, 0.20), .shape = ui::Shape::circle},
                  .alignment = ui::Alignment::center},
                 ui::Text(CircleCrest::monogram(name),
                          {.style = AppTypography::head(size * 0.36, {.color = hsl(hue, 0.70, 0.80), .weight = 700}),
                           .maxLines = 1}));
}

ui::Ref FilmStack(CircleCrestOptions o) {
  // The cut to three must match the three entries of the tables below, which are indexed by film.
  // The count badge uses filmCount and is not affected.
  if (o.films.size() > 3) o.films.resize(3);
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    const double size = o.size;
    const double w = std::round(0.66 * size), r = 0.16 * size;
    static constexpr double kLeft[] = {0, 0.16, 0.30}, kOpacity[] = {1.0, 0.75, 0.50}, kAngle[] = {0, 6, 12};
    ui::Refs layers;
    // Runs from the last film to the first because later layers paint over earlier ones, leaving
    // film 0 in front.
    for (std::size_t i = o.films.size(); i-- > 0;) {
      ui::Ref card = ui::Box({.width = w,
                              .height = size,
                              .decoration = {.radius = ui::Radius(r), .border = ui::Border::all(p.background, 1.5)},
                              .clip = true},
                             poster(cx, o.films[i], o.name, w, size));
      // Turning about the bottom left corner keeps the cards' feet in line while their tops lean
      // right by 0, 6 and 12 degrees.
      card = ui::Transform({.rotation = kAngle[i] * kPi / 180, .alignment = ui::Alignment::bottomLeft},
                           ui::Opacity(kOpacity[i], card));
      layers.push_back(ui::Positioned({.left = kLeft[i] * size, .top = 0}, card));
    }
    if (o.live) {
      // The ring sits 3 units outside the front card, and its radius grows by the same 3 so the
      // corners stay parallel. It covers the posters, so it must let touches through.
      layers.push_back(ui::Positioned(
          {.left = -3, .top = -3},
          ui::IgnorePointer(ui::Box({.width = w + 6,
                                     .height = size + 6,
                                     .decoration = {.radius = ui::Radius(r + 3), .border = ui::Border::all(p.ring, 2)}}))));
      // Below 40 the ring alone marks a live circle.
      if (size >= 40)
        layers.push_back(ui::Positioned(
            {.left = 0, .top = size - 3, .width = w},
            ui::Center(ui::Box(
                {.padding = ui::Edges{.horizontal = 4, .vertical = 1},
                 .decoration = {.color = p.ring, .radius = ui::Radius(4)}},
                ui::Text("LIVE", {.style = AppTypography::head(8, {.color = p.background, .weight = 800})})))));
    } else if (o.filmCount > 1) {
      // Shown only when not live and from two films up: 9 reads "9", and 10 reads "9+".
      layers.push_back(ui::Positioned(
          {.top = -5, .right = -4},
          ui::Box({.padding = ui::Edges{.horizontal = 4},
                   .decoration = {.color = p.muted, .radius = ui::Radius(6), .border = ui::Border::all(p.background, 1)}},
                  ui::Text(o.filmCount <= 9 ? std::to_string(o.filmCount) : std::string("9+"),
                           {.style = AppTypography::head(9, {.color = p.ring, .weight = 800})}))));
    }
    // Clipping stays off because the ring, the LIVE tag, the count and the leaning cards reach
    // past the square that layout reserves.
    return ui::Semantics({.label = stackLabel(o)},
                         ui::Sized({.width = size, .height = size}, ui::Stack({.clip = false}, std::move(layers))));
  });
}

// The test is on a usable address, so a blank or non-web image still falls through to the films.
ui::Ref CircleCrestView(CircleCrestOptions o) {
  if (auto photo = photoOf(o.image)) return CircleFace(o.size, photo, CircleCrest::monogram(o.name));
  if (!o.films.empty()) return FilmStack(std::move(o));
  return CircleBadge(o.size, o.name);
}

ui::Ref ActionPill(ActionPillOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    const ui::Color ink = o.primary ? p.background : p.text;
    ui::Refs content;
    if (o.busy) {
      content.push_back(ui::CircularProgress({.size = 12, .color = ink, .strokeWidth = 2}));
      content.push_back(ui::Gap(6));
    } else if (o.icon) {
      content.push_back(AppIcon(*o.icon, {.size = 16, .stroke = 2.4, .color = ink}));
      content.push_back(ui::Gap(4));
    }
    content.push_back(ui::Text(o.label, {.style = AppTypography::head(12, {.color = ink, .weight = 600}), .maxLines = 1}));
    ui::Ref pill = ui::Box({.padding = ui::Edges{.horizontal = 12, .vertical = 6},
                            .decoration = {.color = o.primary ? p.ring : p.secondary,
                                           .radius = ui::Radius(999),
                                           .border = ui::Border::all(o.primary ? p.ring : p.line, 1)}},
                           ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                                   std::move(content)));
    // The touch area is at least 44 by 44 even though the drawn pill is smaller.
    ui::Ref area = ui::Box({.constraints = ui::Constraints{.minWidth = 44, .minHeight = 44},
                            .alignment = ui::Alignment::center},
                           pill);
    // While busy, a tap is swallowed by an empty function, so the action cannot start twice and
    // the pill stays a button.
    std::function<void()> tap = o.busy ? std::function<void()>([] {}) : o.onTap;
    // Without an action the pill is only a labelled picture, and its key is not applied.
    if (!o.onTap) return ui::Semantics({.label = o.label}, area);
    ui::Ref tappable = Tactile({.onTap = tap, .scale = 0.94, .semanticLabel = o.label}, area);
    return o.key.empty() ? tappable : ui::Keyed(ui::Key(o.key), tappable);
  });
}

}  // namespace bl
