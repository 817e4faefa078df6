/*
 * Turns a title's detail record into a strip of rating cards and its download statistics into
 * figure cards with a sparkline. For ratings, candidates are built from the record, a few are
 * chosen, and the vote-weighted mean and voter count come from those chosen, so the summary line
 * matches the cards above it. Downloads are fetched by a stateful section that keeps the last
 * answer for the current id and hands it to a stateless view. Ratings, figures and sparkline share
 * one small palette, while surfaces and muted text take their colours from the theme.
 */
#include "features/content/ratings/detail_ratings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/async/quietly.h"
#include "core/api/catalogue_endpoints.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_scroll_physics.h"
#include "features/content/section_icons.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr ui::Color kGold(0xFFE8A13A), kSage(0xFF9BAA82), kRust(0xFFD2714E), kSand(0xFFE4CFA6), kLilac(0xFFB49CC9);

// Builds an entry from a fractional rating, or none when it is missing or not above zero; the
// negated comparison also turns away NaN. The score is the rating brought to a scale of 10 by the
// factor, so 3.9 out of 5 with factor 2 scores 7.8 while the card still prints 3.9.
std::optional<DetailRating> real(std::optional<double> rating, std::string label, RatingLogo logo, ui::Color accent,
                                 std::optional<std::int64_t> votes, double scoreFactor, std::string scale = "/10") {
  if (!rating || !(*rating > 0)) return std::nullopt;
  return DetailRating{{.label = std::move(label),
                       .logo = logo,
                       .value = fixedOneDecimal(*rating),
                       .scale = std::move(scale),
                       .accent = accent,
                       .votes = votes},
                      *rating * scoreFactor};
}

// The counterpart of real for whole-number ratings out of 100. The card prints the number as it is
// and the score is a tenth of it: 85 is shown as 85 and weighs in the mean as 8.5. Anything below
// 1 counts as unrated.
std::optional<DetailRating> whole(std::optional<std::int64_t> rating, std::string label, RatingLogo logo,
                                  ui::Color accent, std::optional<std::int64_t> votes, std::string scale) {
  if (!rating || *rating < 1) return std::nullopt;
  return DetailRating{{.label = std::move(label),
                       .logo = logo,
                       .value = std::to_string(*rating),
                       .scale = std::move(scale),
                       .accent = accent,
                       .votes = votes},
                      static_cast<double>(*rating) / 10};
}

// The title is flexible so that a long translation ends in an ellipsis instead of overflowing the
// row. The icon colour has an effect only when an icon is given.
ui::Ref heading(ui::Context& cx, const std::string& title, std::optional<IconData> icon = std::nullopt,
                ui::Color iconColor = {}) {
  const AppColors& p = c(cx);
  ui::Refs parts;
  if (icon) {
    parts.push_back(AppIcon(*icon, {.size = 16, .color = iconColor}));
    parts.push_back(ui::Gap(8));
  }
  parts.push_back(ui::Flexible(
      ui::Text(upperText(title), {.style = AppTypography::head(12.5, {.color = p.mutedText, .letterSpacing = 1.2}),
                                  .maxLines = 1,
                                  .overflow = ui::TextOverflow::ellipsis})));
  return ui::Padding({.bottom = 14}, ui::Row(std::move(parts)));
}

ui::Ref letterPlate(const std::string& letters, ui::Color ink, ui::Color plate, double size, double inset) {
  return ui::Box(
      {.padding = ui::Insets::symmetric(inset, 1.5), .decoration = {.color = plate, .radius = ui::Radius(3)}},
      ui::Text(letters, {.style = AppTypography::head(size, {.color = ink, .weight = 800})}));
}

// Draws the two marks that are not lettering. Any logo but letterboxd takes the second branch, so
// a new drawn mark needs a branch of its own here as well as a case in brandMark.
class MarkPainter : public ui::Painter {
 public:
  explicit MarkPainter(RatingLogo logo) : _logo(logo) {}
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    if (_logo == RatingLogo::letterboxd) {
      // Coordinates below are in a 24 by 12 space stretched to the given size; at 22 by 12 only
      // the width shrinks.
      canvas.scale(size.width / 24, size.height / 12);
      const ui::Color dots[] = {ui::Color(0xFFFF8000), ui::Color(0xFF00E054), ui::Color(0xFF40BCF4)};
      // Centres at 6, 12 and 18 with radius 5.5 make the dots overlap, each later one covering the
      // edge of the one before.
      for (int i = 0; i < 3; ++i) canvas.drawCircle({6.0 + 6 * i, 6}, 5.5, {.color = dots[i]});
    } else {
      canvas.scale(size.width / 24, size.height / 24);
      // The circle reaches from 5 to 23 vertically, so the leaf has to be drawn after it to lie
      // over its top edge.
      canvas.drawCircle({12, 14}, 9, {.color = ui::Color(0xFFFA320A)});
      ui::Path leaf;
      leaf.moveTo(12, 6).quadTo(8, 1.5, 6.5, 4.5).quadTo(10, 4.5, 12, 6).quadTo(15, 2, 17.5, 4.5).close();
      canvas.drawPath(leaf, {.color = ui::Color(0xFF00912D)});
    }
  }
  bool shouldRepaint(const ui::Painter&) const override { return false; }

 private:
  RatingLogo _logo;
};

// The switch has no default, so a compiler can warn when a new logo lacks a case. The null at the
// end is reached only by a value outside the enum.
ui::Ref brandMark(RatingLogo logo) {
  switch (logo) {
    case RatingLogo::imdb:
      return letterPlate("IMDb", ui::Color(0xFF000000), ui::Color(0xFFF5C518), 9.5, 5);
    case RatingLogo::tmdb:
      return letterPlate("TMDB", ui::Color::white, ui::Color(0xFF01B4E4), 8.5, 4);
    case RatingLogo::mal:
      return letterPlate("MAL", ui::Color::white, ui::Color(0xFF2E51A2), 9, 5);
    case RatingLogo::mdl:
      return letterPlate("MDL", ui::Color::white, ui::Color(0xFF1B4E8A), 9, 5);
    case RatingLogo::letterboxd:
      return ui::CustomPaint({.painter = std::make_shared<MarkPainter>(logo), .size = {22, 12}});
    case RatingLogo::rt:
      return ui::CustomPaint({.painter = std::make_shared<MarkPainter>(logo), .size = {15, 15}});
    case RatingLogo::metacritic:
      return ui::Box({.width = 16,
                      .height = 16,
                      .decoration = {.color = ui::Color(0xFF001C35),
                                     .shape = ui::Shape::circle,
                                     .border = ui::Border::all(ui::Color(0xFFFFCC33), 1.3)},
                      .alignment = ui::Alignment::center},
                     ui::Text("m", {.style = AppTypography::head(10, {.color = ui::Color::white, .weight = 900})}));
  }
  return nullptr;
}

ui::Ref ratingCard(ui::Context& cx, const RatingSource& s) {
  const AppColors& p = c(cx);
  const ui::TextStyle muted = AppTypography::body(12, {.color = p.mutedText});
  // The value, its scale and the optional second reading share one row aligned at the bottom, so
  // the small texts sit at the foot of the large figure. Only the second reading is flexible: when
  // the fixed card width runs out, it is clipped and the main value stays whole.
  ui::Refs figure{ui::Text(s.value, {.style = AppTypography::head(26, {.color = s.accent})}), ui::Gap(3),
                  ui::Text(s.scale, {.style = AppTypography::body(13, {.color = p.mutedText})})};
  if (s.secondary) {
    figure.push_back(ui::Gap(4));
    figure.push_back(ui::Flexible(ui::Text(*s.secondary, {.style = AppTypography::body(11, {.color = p.mutedText}),
                                                          .maxLines = 1,
                                                          .overflow = ui::TextOverflow::clip})));
  }
  ui::Refs lines{
      ui::Row({.crossAxis = ui::CrossAxisAlignment::end}, std::move(figure)), ui::Gap(8),
      ui::Row({brandMark(s.logo), ui::Gap(6),
               ui::Flexible(ui::Text(upperText(s.label),
                                     {.style = AppTypography::head(11, {.color = p.mutedText, .letterSpacing = 0.6}),
                                      .maxLines = 1,
                                      .overflow = ui::TextOverflow::ellipsis}))})};
  // A count of zero is still printed, as the test is for presence; the mean leaves such a source
  // out.
  if (s.votes) {
    lines.push_back(ui::Gap(6));
    lines.push_back(ui::Text(formatThousands(*s.votes) + " votes", {.style = muted}));
  }
  // The gap between cards belongs to each card, so the row needs no spacers and the last card
  // keeps 12 after it.
  return ui::Padding(
      {.right = 12},
      ui::Box({.width = 176,
               .padding = ui::Insets::all(14),
               .decoration = {.color = p.card, .radius = ui::Radius(14), .border = ui::Border::all(p.line, 1)}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                         std::move(lines))));
}

// Plots the values as a line over a fading fill. Heights are measured from zero to the largest
// value, not from the smallest, so a flat series of positive values runs along the top edge.
class SparklinePainter : public ui::Painter {
 public:
  SparklinePainter(std::vector<std::int64_t> values, ui::Color color) : _values(std::move(values)), _color(color) {}
  void paint(ui::Canvas& canvas, ui::Size size) const override {
    const std::size_t n = _values.size();
    const std::int64_t largest = n ? *std::max_element(_values.begin(), _values.end()) : 0;
    // One value would divide by n - 1 = 0 below, and a largest value of zero would divide by zero
    // in y, so neither draws anything.
    if (n < 2 || largest <= 0) return;
    ui::Path line;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(i) * size.width / static_cast<double>(n - 1);
      // Canvas y grows downward, hence the subtraction. Values 0 and 1 on a 600 by 40 canvas give
      // the points (0, 40) and (600, 0).
      const double y = size.height - static_cast<double>(_values[i]) / static_cast<double>(largest) * size.height;
      i == 0 ? line.moveTo(x, y) : line.lineTo(x, y);
    }
    // The fill works on a copy: closing it along the bottom edge must not add those edges to the
    // line stroked afterwards.
    ui::Path area = line;
    area.lineTo(size.width, size.height).lineTo(0, size.height).close();
    canvas.drawPath(area, {.gradient = ui::Gradient::linear({_color.withOpacity(0.35), _color.withOpacity(0.02)},
                                                            ui::Alignment::topCenter, ui::Alignment::bottomCenter)});
    canvas.drawPath(
        line, {.color = _color, .style = ui::PaintStyle::stroke, .strokeWidth = 1.5, .join = ui::StrokeJoin::round});
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    // The cast holds only while the painter being replaced is a SparklinePainter too.
    const auto& o = static_cast<const SparklinePainter&>(old);
    return o._values != _values || o._color != _color;
  }

 private:
  std::vector<std::int64_t> _values;
  ui::Color _color;
};

ui::Ref statCard(ui::Context& cx, const DownloadStat& s) {
  const AppColors& p = c(cx);
  return ui::Box({.padding = ui::Insets::all(14),
                  .decoration = {.color = p.card, .radius = ui::Radius(14), .border = ui::Border::all(p.line, 1)}},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                            {ui::Text(s.value, {.style = AppTypography::head(24, {.color = s.color})}), ui::Gap(4),
                             ui::Text(upperText(s.label),
                                      {.style = AppTypography::head(11, {.color = p.mutedText, .letterSpacing = 0.6}),
                                       .maxLines = 2,
                                       .overflow = ui::TextOverflow::ellipsis})}));
}

// Loads the figures when first shown and again when the id changes. Nothing is drawn until an
// answer is in, and a failed load looks the same as a title without downloads.
class DownloadStatsState : public ui::State<DownloadStatsSection> {
 public:
  void initState() override { base::spawn(load()); }
  void didUpdateView(const DownloadStatsSection& old) override {
    // A rebuild with the same id keeps the figures and sends no second request.
    if (old.contentId == view().contentId) return;
    // Dropped before the new load starts, so the previous title's figures don't stand under the
    // new one while it waits.
    _stats.reset();
    base::spawn(load());
  }
  ui::Ref build(ui::Context&) override {
    if (!_stats || _stats->total <= 0) return ui::Nothing();
    // The first four arguments are all plain integers in the order month, today, total, week; a
    // swap would compile and show figures under the wrong labels.
    return ui::Padding({.top = 40},
                       DownloadStatsView(downloadStatFigures(_stats->month, _stats->today, _stats->total, _stats->week),
                                         _stats->daily));
  }

 private:
  // Several loads can be under way at once when the id changes quickly, and they may finish in any
  // order. Each remembers the id it asked for and stores its answer only if that is still the id
  // on show.
  base::Task<> load() {
    // Taken before the wait, while this state surely exists, so that the check afterwards needs
    // nothing from the state itself.
    auto alive = _alive.guard();
    const std::int64_t id = view().contentId;
    std::optional<ApiDownloadStats> stats;
    if (auto got = co_await base::quietly(fetchDownloadStats(id))) stats = std::move(*got);
    // The guard comes first because mounted() and view() read this state, which may be gone after
    // the wait. If title 3 was asked for and title 2 is now shown, 3 differs from 2 and the late
    // answer is dropped.
    if (!alive || !mounted() || view().contentId != id || !stats) co_return;
    setState([&] { _stats = stats; });
  }

  std::optional<ApiDownloadStats> _stats;
  base::AliveFlag _alive;
};

}  // namespace

std::string fixedOneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Text that doesn't parse as a number, such as "N/A", passes through so that the caller can show
// it as it came.
std::string oneDecimalRating(const std::string& text) {
  const auto v = parseDoubleText(text);
  return v ? fixedOneDecimal(*v) : text;
}

// Builds every candidate, then picks one community source by the kind of title and shows it with
// IMDb and Rotten Tomatoes. TMDB and Metacritic are a fallback for when none of those three has a
// rating. A community source that doesn't match the title is never used: an anime rated only on
// Letterboxd and TMDB shows TMDB.
std::vector<DetailRating> buildRatingSources(const ContentDetail& d) {
  auto letterboxd =
      real(d.letterboxdRating, tr("Letterboxd"), RatingLogo::letterboxd, kSage, d.letterboxdVotes, 2, "/5");
  // An entry exists only if the rating does, so it can be read here. Doubling makes the five-point
  // rating comparable with its neighbours: 3.9 adds "(7.8/10)".
  if (letterboxd) letterboxd->source.secondary = "(" + fixedOneDecimal(*d.letterboxdRating * 2) + "/10)";
  auto imdb = real(d.imdbRating, "IMDb", RatingLogo::imdb, kGold, d.imdbVotes, 1);
  auto mal = real(d.malRating, tr("MyAnimeList"), RatingLogo::mal, kSage, d.malVotes, 1);
  auto mdl = real(d.mdlRating, tr("MyDramaList"), RatingLogo::mdl, kSage, d.mdlVotes, 1);
  auto rt = whole(d.rottenTomatoesRating, tr("Rotten Tomatoes"), RatingLogo::rt, kRust, d.rottenTomatoesVotes, "%");
  auto tmdb = real(d.tmdbRating, "TMDB", RatingLogo::tmdb, kSand, d.tmdbVotes, 1);
  auto meta = whole(d.metacriticRating, tr("Metacritic"), RatingLogo::metacritic, kLilac, d.metacriticVotes, "/100");
  // The record says anime by its flag; its kind (a film or a series) stays as sent.
  auto& community = d.isAnime ? mal : d.contentType == "ASIAN" ? mdl : letterboxd;
  std::vector<DetailRating> out;
  if (!community && !imdb && !rt) {
    for (auto* s : {&tmdb, &meta})
      if (*s) out.push_back(**s);
    return out;
  }
  // This order is the order of the cards: community first, then IMDb, then Rotten Tomatoes.
  for (auto* s : {&community, &imdb, &rt})
    if (*s) out.push_back(**s);
  return out;
}

// Weights each score by its votes, so a source with few voters moves the mean little. A score of 8
// from 300 votes and 6 from 100 give (2400 + 600) / 400 = 7.5. Sources without votes are shown on
// cards but carry no weight.
std::optional<double> meanFromSources(const std::vector<DetailRating>& sources) {
  double sum = 0, votes = 0;
  for (const DetailRating& r : sources) {
    if (!r.source.votes || *r.source.votes <= 0) continue;
    sum += r.score * static_cast<double>(*r.source.votes);
    votes += static_cast<double>(*r.source.votes);
  }
  // No usable votes means no mean, and also avoids dividing by zero.
  if (votes == 0) return std::nullopt;
  return std::round(sum / votes * 10) / 10;
}

// A sum of zero returns nothing, so the strip leaves its voter sentence out instead of saying 0.
std::optional<std::int64_t> votesFromSources(const std::vector<DetailRating>& sources) {
  std::int64_t sum = 0;
  for (const DetailRating& r : sources) sum += r.source.votes.value_or(0);
  if (sum < 1) return std::nullopt;
  return sum;
}

// The result's order is the order of the cards: total first, then ever shorter periods. It differs
// from the order of the parameters.
std::vector<DownloadStat> downloadStatFigures(std::int64_t month, std::int64_t today, std::int64_t total,
                                              std::int64_t week) {
  return {{tr("Total downloads"), formatDownloadFigure(total), kGold},
          {tr("Last 30 days"), formatDownloadFigure(month), kSage},
          {tr("Last 7 days"), formatDownloadFigure(week), kRust},
          {tr("Today"), formatDownloadFigure(today), kLilac}};
}

std::string formatDownloadFigure(std::int64_t n) {
  if (n < 1000) return std::to_string(n);
  char buf[32];
  const double k = static_cast<double>(n) / 1000;
  // The choice of decimals follows the count, not the rounded text: 9960 is below 10000 and prints
  // 10.0k, while 10000 itself prints 10k. There is no step for millions, so 1000000 reads 1000k.
  std::snprintf(buf, sizeof buf, n < 10000 ? "%.1fk" : "%.0fk", k);
  return buf;
}

ui::Ref RatingsStrip(std::vector<RatingSource> sources, std::optional<std::string> mean,
                     std::optional<std::int64_t> votes) {
  if (sources.empty()) return nullptr;
  // The builder runs after this function has returned, and may run again, so it owns copies of
  // what it shows. It exists to get a context for the theme's colours.
  return ui::Builder([sources = std::move(sources), mean, votes](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs cards;
    for (const RatingSource& s : sources) cards.push_back(ratingCard(cx, s));
    ui::Refs parts{heading(cx, tr("How it's rated")),
                   ui::IntrinsicHeight(ui::ScrollView(
                       {.axis = ui::ScrollAxis::horizontal, .physics = AppScrollPhysics::bouncing()},
                       ui::Row({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                               std::move(cards))))};
    // Mean and voters are each optional. Joining what is there leaves no stray separator when one
    // is missing, and with neither the gap is left out too.
    std::vector<std::string> line;
    if (mean) line.push_back(trf("Mean rating {0}/10", {*mean}));
    if (votes) line.push_back(trf("Aggregated from {0} voters across the web.", {formatCompact(*votes)}));
    if (!line.empty()) {
      parts.push_back(ui::Gap(12));
      parts.push_back(
          ui::Keyed(ui::Key("ratings-mean"),
                    ui::Text(joinText(line, " · "), {.style = AppTypography::body(13, {.color = p.mutedText})})));
    }
    return ui::Keyed(ui::Key("detail-ratings"),
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(parts)));
  });
}

ui::Ref DetailRatings(const ContentDetail& detail) {
  const auto rated = buildRatingSources(detail);
  if (rated.empty()) return nullptr;
  std::vector<RatingSource> sources;
  // Cards need only the source; the scores stay behind in rated for the mean.
  for (const DetailRating& r : rated) sources.push_back(r.source);
  const auto mean = meanFromSources(rated);
  return ui::Padding({.top = 40},
                     RatingsStrip(std::move(sources), mean ? std::optional(fixedOneDecimal(*mean)) : std::nullopt,
                                  votesFromSources(rated)));
}

ui::Ref DownloadStatsView(std::vector<DownloadStat> stats, std::vector<std::int64_t> daily) {
  if (stats.empty()) return nullptr;
  return ui::LayoutBuilder([stats = std::move(stats), daily = std::move(daily)](ui::Context& cx,
                                                                                const ui::Constraints& k) {
    const AppColors& p = c(cx);
    // Four columns from a width of 680, two below it. The width is that of the space given to this
    // view, not of the window.
    const std::size_t columns = k.maxWidth >= 680 ? 4 : 2;
    ui::Refs rows;
    for (std::size_t at = 0; at < stats.size(); at += columns) {
      ui::Refs cells;
      for (std::size_t i = at; i < at + columns; ++i) {
        if (i > at) cells.push_back(ui::Gap(12));
        // Cells past the last figure are filled with empty ones so that the cards keep their
        // width: three figures in two columns leave the last card at half width.
        cells.push_back(ui::Expanded(i < stats.size() ? statCard(cx, stats[i]) : ui::Nothing()));
      }
      if (at > 0) rows.push_back(ui::Gap(12));
      // Stretching needs a bounded height, which the intrinsic height supplies; cards in a row
      // then match the tallest, even if only one label wraps to two lines.
      rows.push_back(ui::IntrinsicHeight(ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(cells))));
    }
    ui::Refs parts{heading(cx, tr("Downloads on Brisalune"), SectionIcons::download, kGold)};
    parts.insert(parts.end(), rows.begin(), rows.end());
    // The caption belongs to the sparkline, so both are left out without daily values.
    if (!daily.empty()) {
      parts.push_back(ui::Gap(16));
      // The painter gets its own copy of the values, since this builder can run again on a new
      // width and needs them then.
      parts.push_back(ui::Keyed(
          ui::Key("stats-sparkline"),
          ui::CustomPaint({.painter = std::make_shared<SparklinePainter>(daily, kGold), .size = {k.maxWidth, 40}})));
      parts.push_back(ui::Gap(6));
      parts.push_back(ui::Text(tr("Last 30 days"), {.style = AppTypography::body(12, {.color = p.mutedText})}));
    }
    return ui::Keyed(ui::Key("detail-download-stats"),
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(parts)));
  });
}

std::unique_ptr<ui::StateBase> DownloadStatsSection::createState() const {
  return std::make_unique<DownloadStatsState>();
}

}  // namespace bl
