/*
 * Draws the title details panel: a picture header, then ratings, genres, plot, people and studios.
 * PanelState runs the loader given in the options, keeps the resulting TitleFacts and builds from
 * them; without them it shows the heading from the options above a progress ring or a retry
 * message. titleFactsFromJson fills TitleFacts from the service's JSON, storing gaps as empty
 * text, zero or none, and the text helpers and body() leave those gaps out. Taps on people and
 * studios leave the panel as a TitleLink through the onLink option.
 */
#include "features/player/sheets/title_details_panel.h"

#include <cmath>
#include <cstdio>

#include <glib.h>

#include "base/async/alive.h"
#include "core/api/api_client.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

using base::Json;

// A value of another type, such as the string "7.5", counts as missing, so one odd field does not
// make the whole title fail.
std::optional<double> number(const Json& j, std::string_view key) {
  const Json* v = base::member(j, key);
  return v && v->is_number() ? std::optional<double>(v->get<double>()) : std::nullopt;
}
// Missing text becomes empty, which the layout code reads as nothing to show.
std::string text(const Json& j, std::string_view key) { return base::readString(j, key).value_or(""); }
// The service sends 0 for a rating it does not have.
std::optional<double> score(const Json& j, std::string_view key) {
  auto v = number(j, key);
  return v && *v > 0 ? v : std::nullopt;
}
// The test is repeated after truncation: 87.9 gives 87, but 0.6 gives none where it would
// otherwise show as 0.
std::optional<int> wholeScore(const Json& j, std::string_view key) {
  auto v = score(j, key);
  return v && std::trunc(*v) > 0 ? std::optional<int>(static_cast<int>(std::trunc(*v))) : std::nullopt;
}
// Unlike score, this keeps 0. None means that the field held no number, and the person or studio
// then cannot be tapped.
std::optional<std::int64_t> id(const Json& j, std::string_view key) {
  auto v = number(j, key);
  return v ? std::optional<std::int64_t>(static_cast<std::int64_t>(std::trunc(*v))) : std::nullopt;
}

// Keeps one digit even for whole numbers: 8 gives "8.0" and 7.46 gives "7.5".
std::string oneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

TitleFacts titleFactsFromJson(const Json& j) {
  TitleFacts f;
  f.title = text(j, "title");
  f.backdropUrl = text(j, "backdrop");
  // Takes what stands before the first dash: "2019-07-16" gives 2019. Text that is no number gives
  // 0, which titleMetaLine leaves out.
  f.year = static_cast<int>(parseIntText(splitText(text(j, "release_date"), '-').front()).value_or(0));
  f.runtimeMinutes = static_cast<int>(std::trunc(number(j, "runtime_minutes").value_or(0)));
  // Negative counts are raised to 0.
  f.seasonCount = std::max(0, static_cast<int>(std::trunc(number(j, "season_number").value_or(0))));
  f.parentalRating = text(j, "parental_rating");
  // A genre may be an object, with "title" preferred over "name", or a bare string. Any other
  // value is shown as its JSON text, so 7 becomes "7".
  if (const Json* genres = base::member(j, "genres"); genres && genres->is_array())
    for (const auto& g : *genres)
      f.genres.push_back(g.is_object()   ? base::readString(g, "title").value_or(text(g, "name"))
                         : g.is_string() ? g.get<std::string>()
                                         : g.dump());
  f.plotSummary = text(j, "plot_summary");
  if (const Json* cast = base::member(j, "cast"); cast && cast->is_array()) {
    // The first pass collects directors, the second actors. Each pass tests the role by itself, so
    // "Actor, Director" lands in both lists, while a role such as "Writer" lands in neither.
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& p : *cast) {
        std::string role = text(p, "role");
        // Matching uses a lower-case copy, so the spelling sent by the service stays available for
        // display.
        const std::string lower = lowerText(role);
        const bool fits = pass == 0 ? contains(lower, "director") : contains(lower, "actor") || contains(lower, "cast");
        if (!fits) continue;
        // Capitalises the first letter: "actor" becomes "Actor". The inner cast is needed because
        // toupper is undefined for negative char values, which bytes of non-ASCII text can be.
        if (!role.empty()) role[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(role[0])));
        (pass == 0 ? f.directors : f.actors)
            .push_back({id(p, "person_id"), text(p, "name"), role, base::readString(p, "photo")});
      }
  }
  if (const Json* studios = base::member(j, "studios"); studios && studios->is_array())
    for (const auto& s : *studios) f.studios.push_back({id(s, "id"), text(s, "title"), base::readString(s, "photo")});
  f.imdbRating = score(j, "imdb_rating");
  f.tmdbRating = score(j, "tmdb_rating");
  f.rottenTomatoesRating = wholeScore(j, "rotten_tomatoes_rating");
  f.metacriticRating = wholeScore(j, "metacritic_rating");
  return f;
}

// Asks once, without automatic retries. An answer that is missing or not an object is thrown as an
// error, so a caller can tell it from a title that merely has few facts.
base::Task<TitleFacts> fetchTitleFacts(std::int64_t contentId) {
  auto call = api().getJson("/api/content/" + std::to_string(contentId), {.retry = false});
  Decoded answer = co_await call;
  if (!answer || !answer->is_object()) throw std::runtime_error("the title's detail is not an object");
  co_return titleFactsFromJson(*answer);
}

// Leaves out a zero part: 45 gives "45m", 120 gives "2h" and 125 gives "2h 5m".
std::string runtimeText(int minutes) {
  const int h = minutes / 60, m = minutes % 60;
  if (h == 0) return std::to_string(m) + "m";
  if (m == 0) return std::to_string(h) + "h";
  return std::to_string(h) + "h " + std::to_string(m) + "m";
}

// Joins the facts that are present: year 2019, 125 minutes and rating "PG-13" give "2019  ·  2h 5m
// ·  PG-13". With nothing known the line is empty, and hero() then adds no text for it.
std::string titleMetaLine(const TitleFacts& f) {
  std::vector<std::string> parts;
  if (f.year > 0) parts.push_back(std::to_string(f.year));
  // Two or more seasons replace the runtime; a title with one season shows its runtime if that is
  // known.
  if (f.seasonCount >= 2)
    parts.push_back(trf("{0} seasons", {f.seasonCount}));
  else if (f.runtimeMinutes > 0)
    parts.push_back(runtimeText(f.runtimeMinutes));
  if (!f.parentalRating.empty()) parts.push_back(f.parentalRating);
  return joinText(parts, "  ·  ");
}

std::vector<std::string> ratingTexts(const TitleFacts& f) {
  std::vector<std::string> out;
  if (f.imdbRating) out.push_back("IMDb " + oneDecimal(*f.imdbRating));
  if (f.rottenTomatoesRating) out.push_back("RT " + std::to_string(*f.rottenTomatoesRating) + "%");
  if (f.metacriticRating) out.push_back("MC " + std::to_string(*f.metacriticRating));
  // The TMDB score stands in when there is no IMDb score, so the two do not appear together.
  if (!f.imdbRating && f.tmdbRating) out.push_back("TMDB " + oneDecimal(*f.tmdbRating));
  return out;
}

namespace {

// Moves between three states: neither _facts nor _failed while loading, _failed after an error,
// and _facts once loaded. A new load clears both before it starts.
class PanelState : public ui::State<TitleDetailsPanel> {
 public:
  void initState() override { _load(); }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Ref content;
    if (_facts) {
      content = body(cx, *_facts);
    } else {
      // Shown while there are no facts: the message with its retry button after a failure,
      // otherwise the progress ring.
      ui::Ref below =
          _failed
              ? ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                           {ui::Text(tr("Couldn't load this title."), {.style = {.size = 14, .color = p.mutedText}}),
                            ui::Gap(8),
                            Tactile({.onTap = [this] { _load(); }},
                                    ui::Padding({.all = 8},
                                                ui::Text(tr("Try again"),
                                                         {.style = {.size = 14, .weight = 600, .color = p.brand}})))})
              : ui::CircularProgress({.size = 20, .color = p.text});
      // The heading from the options fills the header until the real title is known; there is no
      // backdrop or fact line yet.
      content = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                           {hero(cx, view().options.heading, "", ""), ui::Padding({.all = 24}, ui::Center(below))});
    }
    return ui::Box({.decoration = {.color = p.sheet, .radius = 20, .border = ui::Border::all(p.line, 1)}, .clip = true},
                   content);
  }

 private:
  void _load() {
    _facts.reset();
    _failed = false;
    // Every load gets its own number, so a result that arrives after a newer load has started can
    // be recognised and dropped.
    const std::uint64_t generation = ++_generation;
    base::spawn(_run(view().options.load, view().options.contentId, generation, _alive.guard()));
  }
  // The parameters are taken by value because they must outlive the suspension. The loader itself
  // stays in this coroutine's frame while its task runs, which matters when it is a lambda with
  // captures.
  base::Task<> _run(std::function<base::Task<TitleFacts>(std::int64_t)> load, std::int64_t contentId,
                    std::uint64_t generation, base::AliveGuard alive) {
    std::optional<TitleFacts> facts;
    // An exception from the loader, whether thrown by the call or by the awaited task, leaves
    // facts empty, and that becomes _failed below.
    try {
      auto loading = load(contentId);
      facts = co_await loading;
    } catch (const std::exception&) {
    }
    // alive has to be tested first: once the state is gone, _generation can no longer be read.
    // Nothing after the wait may touch a member before this line.
    if (!alive || generation != _generation) co_return;
    setState([&] {
      _facts = std::move(facts);
      _failed = !_facts;
    });
  }

  ui::Ref hero(ui::Context& cx, const std::string& title, const std::string& backdrop, const std::string& meta) {
    const AppColors& p = c(cx);
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    // The same plain box serves as the picture when there is no backdrop and as the placeholder
    // while one loads.
    ui::Ref plain = ui::ColoredBox(p.muted);
    ui::Ref picture =
        backdrop.empty()
            ? plain
            : ui::Image(
                  platform::networkImage(cdnImage(backdrop, std::round(dpr * 480))),
                  {.fit = ui::BoxFit::cover, .fadeInMs = 150, .placeholder = [plain](ui::Context&) { return plain; }});
    ui::Refs lines = {
        ui::Text(title, {.style = {.size = 22, .weight = 700, .color = ui::Color(0xFFFFFFFF)}, .maxLines = 2})};
    if (!meta.empty())
      lines.push_back(ui::Text(meta, {.style = {.size = 13, .color = ui::Color(0xFFFFFFFF).withOpacity(0.75)}}));
    // onClose is optional; without it a tap does nothing.
    ui::Ref close = Tactile({.onTap =
                                 [this] {
                                   if (view().options.onClose) view().options.onClose();
                                 },
                             .semanticLabel = tr("Close")},
                            ui::Box({.width = 34,
                                     .height = 34,
                                     .decoration = {.color = ui::Color(0x99000000), .shape = ui::Shape::circle},
                                     .alignment = ui::Alignment::center},
                                    AppIcon(AppIcons::close, {.size = 16, .color = ui::Color(0xFFFFFFFF)})),
                            ui::Key("title-details-close"));
    // The gradient is clear down to 35% of the height and then blends into the sheet colour at the
    // bottom, so the picture runs into the panel and the title lines there stay readable.
    return ui::Sized(
        {.height = 170},
        ui::Stack(
            {ui::PositionedFill(picture),
             ui::PositionedFill(ui::Box({.decoration = {.gradient = ui::Gradient::linear(
                                                            {p.sheet.withOpacity(0), p.sheet}, ui::Alignment::topCenter,
                                                            ui::Alignment::bottomCenter, {0.35, 1})}})),
             ui::Positioned(
                 {.left = 16, .right = 16, .bottom = 14},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                            lines)),
             ui::Positioned({.top = 12, .right = 12}, close)}));
  }

  // Does nothing without a handler. Tiles and chips also test onLink when they are built, so that
  // they are not tappable in vain.
  void link(TitleLink l) {
    if (view().options.onLink) view().options.onLink(std::move(l));
  }

  ui::Ref chip(ui::Context& cx, const std::string& label, int weight) {
    return ui::Box(
        {.padding = ui::Edges{.horizontal = 10, .vertical = 5}, .decoration = {.color = c(cx).muted, .radius = 10}},
        ui::Text(label, {.style = {.size = 13, .weight = weight, .color = c(cx).text}}));
  }

  // Builds one tile of the people row. The letter takes the photo's place when there is none, and
  // also when loading it fails.
  ui::Ref face(ui::Context& cx, const TitleFacts::Person& person, bool director) {
    const AppColors& p = c(cx);
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    // Cuts after the first UTF-8 character, not the first byte, so "Émile" gives the two bytes of
    // "É". An empty name shows "?".
    const std::string initial =
        person.name.empty() ? "?" : person.name.substr(0, g_utf8_next_char(person.name.c_str()) - person.name.c_str());
    ui::Ref letter = ui::Center(ui::Text(initial, {.style = {.size = 22, .weight = 600, .color = p.mutedText}}));
    ui::Ref photo = person.photo ? ui::Image(cdnProvider(*person.photo, CdnBucket::w160, dpr * 64),
                                             {.width = 64,
                                              .height = 64,
                                              .fit = ui::BoxFit::cover,
                                              .error = [letter](ui::Context&, const std::string&) { return letter; }})
                                 : letter;
    ui::Refs lines = {
        ui::Box({.width = 64, .height = 64, .decoration = {.color = p.muted, .shape = ui::Shape::circle}, .clip = true},
                photo),
        ui::Gap(6),
        ui::Text(person.name,
                 {.style = {.size = 12.5, .color = p.text}, .maxLines = 2, .align = ui::TextAlign::center})};
    if (director)
      lines.push_back(ui::Text(tr("Director"), {.style = {.size = 11.5, .color = p.mutedText}, .maxLines = 1}));
    ui::Ref tile = ui::Sized({.width = 72}, ui::Column({.mainAxisSize = ui::MainAxisSize::min}, lines));
    // Without an id there is nothing to link to, so the tile is returned without a tap handler.
    if (!person.personId || !view().options.onLink) return tile;
    std::vector<std::string> roles;
    if (!person.role.empty()) roles.push_back(person.role);
    // The link is a full copy held by the tap handler, so it does not depend on the person
    // reference that was passed in.
    TitleLink l{.imageUrl = person.photo, .name = person.name, .personId = person.personId, .roles = roles};
    return Tactile({.onTap = [this, l] { link(l); }}, tile);
  }

  // The logo is requested at twice the box width of 40, times the pixel ratio: a ratio of 2 asks
  // for 160. The contain fit shows all of it without cropping.
  ui::Ref studioChip(ui::Context& cx, const TitleFacts::Studio& s) {
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    ui::Refs parts;
    if (s.photo)
      parts.insert(parts.end(), {ui::Box({.width = 40,
                                          .height = 28,
                                          .padding = ui::Edges{.all = 3},
                                          .decoration = {.color = ui::Color(0xFFFFFFFF), .radius = 6}},
                                         ui::Image(platform::networkImage(cdnImage(*s.photo, std::round(dpr * 80))),
                                                   {.fit = ui::BoxFit::contain})),
                                 ui::Gap(8)});
    parts.push_back(ui::Text(s.title, {.style = {.size = 13, .weight = 500, .color = c(cx).text}}));
    ui::Ref box = ui::Box(
        {.padding = ui::Edges{.horizontal = 10, .vertical = 6}, .decoration = {.color = c(cx).muted, .radius = 12}},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min}, parts));
    // As with people, a studio without an id, or a panel without a link handler, gives a plain
    // chip.
    if (!s.id || !view().options.onLink) return box;
    TitleLink l{.imageUrl = s.photo, .name = s.title, .studioId = s.id};
    return Tactile({.onTap = [this, l] { link(l); }}, box);
  }

  ui::Ref header(ui::Context& cx, const std::string& label) {
    return ui::Text(label, {.style = {.size = 15, .weight = 700, .color = c(cx).text}});
  }

  // Builds a block for each kind of fact that is present and spaces them afterwards, so a missing
  // one leaves neither a heading nor a double gap.
  ui::Ref body(ui::Context& cx, const TitleFacts& f) {
    const auto ratings = ratingTexts(f);
    // Holds pointers into the facts passed in, which belong to _facts. The list's builder keeps a
    // copy of these pointers and uses them later, so _facts must not change while the built list
    // can still ask for items.
    std::vector<std::pair<const TitleFacts::Person*, bool>> people;
    for (const auto& d : f.directors) people.push_back({&d, true});
    // Directors come first and are all shown; actors stop at 16. Two directors and 40 actors make
    // 18 tiles.
    for (std::size_t i = 0; i < f.actors.size() && i < 16; ++i) people.push_back({&f.actors[i], false});
    ui::Refs blocks;
    if (!ratings.empty() || !f.genres.empty()) {
      ui::Refs chips;
      // Ratings come before genres in the same wrap and are set apart by their heavier text.
      for (const auto& r : ratings) chips.push_back(chip(cx, r, 700));
      for (const auto& g : f.genres) chips.push_back(chip(cx, g, 500));
      blocks.push_back(ui::Wrap({.spacing = 8, .runSpacing = 8}, chips));
    }
    if (!f.plotSummary.empty())
      blocks.push_back(ui::Text(f.plotSummary, {.style = {.size = 14, .color = c(cx).text, .height = 1.4}}));
    if (!people.empty()) {
      blocks.push_back(header(cx, tr("Cast & crew")));
      blocks.push_back(ui::Keyed(
          ui::Key("title-details-people"),
          ui::Sized({.height = 116}, ui::LazyList({.axis = ui::ScrollAxis::horizontal,
                                                   .itemCount = static_cast<int>(people.size()),
                                                   .builder = [this, people](ui::Context& icx, int i) {
                                                     return ui::Padding({.right = 8},
                                                                        face(icx, *people[i].first, people[i].second));
                                                   }}))));
    }
    if (!f.studios.empty()) {
      blocks.push_back(header(cx, tr("Studios")));
      ui::Refs chips;
      for (const auto& s : f.studios) chips.push_back(studioChip(cx, s));
      blocks.push_back(ui::Wrap({.spacing = 8, .runSpacing = 8}, chips));
    }
    ui::Refs spaced;
    for (auto& b : blocks) {
      // The gap goes before every block but the first, so three blocks get two gaps and no space
      // is left over at the end.
      if (!spaced.empty()) spaced.push_back(ui::Gap(16));
      spaced.push_back(b);
    }
    // The header is inside the scroll view, so it scrolls away with the rest. It sits outside the
    // padding and so reaches the panel's edges.
    return ui::Keyed(
        ui::Key("title-details-body"),
        ui::ScrollView({},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                  {hero(cx, f.title, f.backdropUrl, titleMetaLine(f)),
                                   ui::Padding({.all = 16}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                                                        .mainAxisSize = ui::MainAxisSize::min},
                                                                       spaced))})));
  }

  // Set by a successful load; when present, build() shows it whatever _failed says.
  std::optional<TitleFacts> _facts;
  bool _failed = false;
  // Number of the latest load; _run compares its own number with this after waiting.
  std::uint64_t _generation = 0;
  // Hands each load a guard that tells it, after the wait, whether this state still exists.
  base::AliveFlag _alive;
};

}  // namespace

base::Slot<base::Task<>(ui::Context&, TitleLink, std::function<base::Task<bool>()>)> TitleDetailsHooks::openLink{
    "TitleDetailsHooks.openLink"};

std::unique_ptr<ui::StateBase> TitleDetailsPanel::createState() const { return std::make_unique<PanelState>(); }

}  // namespace bl
