#include "features/me/milestones.h"

#include <algorithm>
#include <memory>
#include <numbers>
#include <string>

#include "base/async/task.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/collection/collection_screen.h"
#include "features/shell/shell_navigator.h"
#include "ui/canvas.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

constexpr double kStroke = 9;
// The gaps and the two styles below serve both the ring and its skeleton; a value changed for one
// alone would make the card jump when the answer comes.
constexpr double kTitleGap = 12, kSubtitleGap = 3;

ui::TextStyle titleStyle(const AppColors& c) { return AppTypography::head(13.5, {.color = c.text, .weight = 600}); }
ui::TextStyle subtitleStyle(const AppColors& c) { return AppTypography::prose(c.mutedText, 11); }

// One line's height of a style at a text scale.
double lineHeight(const ui::TextStyle& style, double textScale) {
  // Only the height is read, so one letter is enough. The scale has to be the one the real text is
  // drawn at.
  return ui::measureText({.text = "M", .style = style}, {.maxLines = 1, .textScale = textScale}).size.height;
}

// The ring is drawn as two kept pictures: the track, the same for every ring of a size, and the
// arc, one for each share. Stroking a circle costs far more than laying down its pixels, and a
// grid of rings or a second visit to it strokes each only once.
class RingPainter : public ui::Painter {
 public:
  enum class Part { track, arc };
  RingPainter(Part part, std::int64_t pct, ui::Color color) : part(part), pct(pct), color(color) {}
  const Part part;
  const std::int64_t pct;
  const ui::Color color;

  void paint(ui::Canvas& canvas, ui::Size size) const override {
    // Takes the width alone, so the painter expects a square.
    const RingArc arc = ringArc(pct, size.width);
    const ui::Offset c{size.width / 2, size.height / 2};
    if (part == Part::track) {
      canvas.drawCircle(c, arc.radius, {.color = color, .style = ui::PaintStyle::stroke, .strokeWidth = kStroke});
      return;
    }
    if (!arc.drawn) return;
    // The box is the circle's own square around the centre, and minus a quarter turn starts the
    // arc at twelve o'clock. At 25 percent the sweep is another quarter turn, so the arc ends at
    // three o'clock.
    canvas.drawArc({c.x - arc.radius, c.y - arc.radius, 2 * arc.radius, 2 * arc.radius}, -std::numbers::pi / 2,
                   arc.sweep, false,
                   {.color = color, .style = ui::PaintStyle::stroke, .strokeWidth = kStroke,
                    .cap = ui::StrokeCap::round});
  }
  bool shouldRepaint(const ui::Painter& old) const override {
    // The cast holds only when the old painter is a RingPainter too. A change of share matters to
    // the arc alone, since the track looks the same at any share.
    const auto& o = static_cast<const RingPainter&>(old);
    return o.part != part || o.color != color || (part == Part::arc && o.pct != pct);
  }
  std::string keepKey() const override {
    // Clamped as in ringArc, so 100 and 140 share one key for the same full circle. The track uses
    // 0 whatever its share.
    const std::int64_t share = part == Part::track ? 0 : std::clamp<std::int64_t>(pct, 0, 100);
    return std::string(part == Part::track ? "ring-track|" : "ring-arc|") + std::to_string(share) + "|" +
           std::to_string(color.argb);
  }
};

// The one place that picks the track's colour, so the warmed track and the drawn one get the same
// key.
std::shared_ptr<const RingPainter> ringTrackPainter(const AppColors& c) {
  return std::make_shared<RingPainter>(RingPainter::Part::track, 0, c.text.withOpacity(0.1));
}

// The ring gets no title and no tap here: the title stands beside it, and the page it would open
// is this one.
ui::Ref header(const Milestone& m) {
  return ui::Builder([m](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs texts = {ui::Text(m.title, {.style = AppTypography::head(24, {.color = c.text, .weight = 600})})};
    if (m.subtitle) {
      texts.push_back(ui::Gap(6));
      texts.push_back(ui::Text(*m.subtitle, {.style = AppTypography::body(13, {.color = c.mutedText})}));
    }
    return ui::Padding(
        {.left = 16, .top = 16, .right = 16, .bottom = 8},
        ui::Row({MilestoneRing({.total = m.total, .watched = m.watched, .pct = m.pct, .size = 96}), ui::Gap(18),
                 ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts)))}));
  });
}

}  // namespace

void warmUpRingTrack(const AppColors& c, double size, double pixelRatio) {
  ui::warmUpPainter(*ringTrackPainter(c), {size, size}, pixelRatio);
}

// The ink must be the ring colour that MilestoneRing draws with, or the picture is kept under
// another key. A share without an arc has nothing to raster.
void warmUpRingArc(ui::Color ink, std::int64_t pct, double size, double pixelRatio) {
  if (ringArc(pct, size).drawn)
    ui::warmUpPainter(RingPainter(RingPainter::Part::arc, pct, ink), {size, size}, pixelRatio);
}

RingArc ringArc(std::int64_t pct, double size) {
  // Half the stroke falls outside the radius, so taking off the whole stroke keeps the ring inside
  // its box: at 116 the radius is 53.5, and with 4.5 of stroke it reaches 58, half the size.
  RingArc a{.radius = (size - kStroke) / 2};
  if (pct <= 0) return a;
  a.drawn = true;
  // Clamped before it becomes an angle, so a share of 150 gives one full turn and no more.
  a.sweep = double(std::clamp<std::int64_t>(pct, 0, 100)) / 100 * 2 * std::numbers::pi;
  return a;
}

ui::Ref MilestoneRing(MilestoneRingOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref centre = ui::Column(
        {.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::center},
        {ui::Text(std::to_string(o.pct) + "%",
                  {.style = AppTypography::head(0.2 * o.size, {.color = c.text, .weight = 600})}),
         ui::Gap(4),
         ui::Text(std::to_string(o.watched) + " of " + std::to_string(o.total),
                  {.style = AppTypography::prose(c.mutedText, 11, {.weight = 500})})});
    ui::Ref ring = ui::Sized({.width = o.size, .height = o.size}, centre);
    // The arc wraps the text and the track then wraps both. At 0 or less no arc painter is made,
    // leaving the track and the text.
    if (ringArc(o.pct, o.size).drawn)
      ring = ui::CustomPaint(
          {.painter = std::make_shared<RingPainter>(RingPainter::Part::arc, o.pct, c.ring), .size = {o.size, o.size}},
          ring);
    // On whole device pixels in a layer of its own, so the track warmed ahead and an arc kept for
    // its share are found rastered wherever the ring lands.
    ring = ui::RepaintBoundary(ui::CustomPaint({.painter = ringTrackPainter(c), .size = {o.size, o.size}}, ring));
    ui::Refs col = {ring};
    if (!o.title.empty()) {
      col.push_back(ui::Gap(kTitleGap));
      col.push_back(ui::Text(o.title, {.style = titleStyle(c),
                                       .maxLines = 2,
                                       .align = ui::TextAlign::center,
                                       .overflow = ui::TextOverflow::ellipsis}));
    }
    if (o.subtitle) {
      col.push_back(ui::Gap(kSubtitleGap));
      col.push_back(ui::Text(*o.subtitle, {.style = subtitleStyle(c),
                                           .maxLines = 1,
                                           .align = ui::TextAlign::center,
                                           .softWrap = false,
                                           .overflow = ui::TextOverflow::ellipsis}));
    }
    ui::Ref column = ui::Column({.crossAxis = ui::CrossAxisAlignment::center}, std::move(col));
    // Without a tap the texts are merged into one item for a screen reader; with one, the title is
    // the button's label.
    if (!o.onTap) return ui::Semantics({.merge = true}, column);
    return Tactile({.onTap = o.onTap, .scale = 0.97, .semanticLabel = o.title}, column);
  });
}

ui::Ref MilestoneRingSkeleton(ui::Context& cx, double width) {
  const AppColors& c = AppColors::of(cx);
  const double scale = ui::MediaQuery::of(cx).textScaleFactor;
  // One bar in the middle of the title's line; the gaps take the rest of the title's and the
  // subtitle's lines.
  constexpr double kBar = 12;
  // What the title's line has beyond the bar, split above and below it: a line of 18 leaves 3 on
  // each side of the 12. A line lower than the bar gives 0 instead of a negative gap.
  const double around = std::max(0.0, lineHeight(titleStyle(c), scale) - kBar) / 2;
  return ui::make<SkeletonShimmer>(
      ui::Column({.crossAxis = ui::CrossAxisAlignment::center},
                 {ui::make<Skeleton>(kStatsRingSize, kStatsRingSize, kStatsRingSize / 2), ui::Gap(kTitleGap + around),
                  ui::make<Skeleton>(width * 0.7, kBar, kBar / 2),
                  ui::Gap(around + kSubtitleGap + lineHeight(subtitleStyle(c), scale))}));
}

ui::Ref MilestoneScreen(Milestone m) {
  const std::string key = m.key;
  return ui::make<CollectionScreen>(CollectionScreenOptions{
      .title = m.title,
      .filterable = true,
      .showWatchStatus = true,
      .showCount = true,
      .allowListView = true,
      .numbered = true,
      .header = header(m),
      .load = base::keeping([key]() -> base::Task<ApiPage> {
        // A coroutine lambda reads its captures from the closure and not from its own frame, so
        // the closure that holds key must live until the load is done with it.
        auto call = fetchMilestoneItems(key);
        co_return co_await call;
      })});
}

void openMilestone(ui::Context& cx, Milestone m) {
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  // With no navigator found for this context the tap does nothing.
  if (!nav) return;
  // The route's builder holds its own copy of the milestone, because the page can be built after
  // this function has returned.
  base::spawn(nav->push(ui::pageRoute({.settings = {.name = "milestone", .title = m.title},
                                       .builder = [m](ui::Context&) { return MilestoneScreen(m); }})));
}

}  // namespace bl
