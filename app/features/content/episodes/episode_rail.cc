/*
 * Draws a horizontal rail of episode cards and the cards themselves. The rail's state owns the
 * scroll controller: each scroll notification works out whether there is room left on either side,
 * and those two flags decide what the arrows drawn during hover can do. An arrow click animates
 * the controller, whose notifications then bring the flags up to date. A card keeps no state but
 * its hover flag; the rest comes from the fields its owner passes in, so a new mark or progress
 * value shows only once the owner rebuilds it. Scroll extents exist only after layout, so the
 * rail's first reading of them waits for the end of a frame.
 */
#include "features/content/episodes/episode_rail.h"

#include <algorithm>
#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/blurhash_box.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/rail_arrows.h"
#include "core/widgets/tactile.h"
#include "core/widgets/watched_toggle.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantic_opacity.h"
#include "ui/semantics.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {

namespace {

// Pixels from an end that still count as being at it: an offset of 3 leaves the back arrow off, 5
// turns it on.
constexpr double kSlack = 4;

class GuideRailState : public ui::State<GuideRail> {
 public:
  void initState() override {
    _scrolls = _controller.notifications().connect([this](const ui::ScrollNotification&) { onScroll(); });
    // The controller has no extents until the list is laid out. onScroll is called here as well
    // because a rail that opens at 0 makes no jump, yet still needs its forward flag set.
    afterFrame([this] {
      openOnInitialIndex();
      onScroll();
    });
  }
  void didUpdateView(const GuideRail& old) override {
    // A new item count moves the far end without any scroll, so the flags are checked by hand. The
    // second callback is queued from inside the first, which leaves the list a further frame to
    // settle its new extent.
    if (old.o.itemCount != view().o.itemCount) afterFrame([this] { afterFrame([this] { onScroll(); }); });
  }

  ui::Ref build(ui::Context&) override {
    const GuideRail::Options& o = view().o;
    ui::Ref list = ui::LazyList({.controller = &_controller,
                                 .axis = ui::ScrollAxis::horizontal,
                                 .physics = AppScrollPhysics::bouncing(),
                                 .itemCount = o.itemCount,
                                 .itemExtent = kGuideStride,
                                 .builder = [builder = o.itemBuilder](ui::Context& cx, int i) {
                                   // The cell is 276 wide and the card 264, so the 12 left over
                                   // becomes the gap. Because the gap lies inside the cell, index
                                   // times kGuideStride is exactly a card's left edge.
                                   return ui::Padding({.right = kGuideStride - kGuideCardWidth}, builder(cx, i));
                                 }});
    ui::Refs layers{list};
    // The arrows come after the list so that the stack paints them on top. A side with no room
    // left gets an empty callback instead of a scroll.
    if (_hovering) {
      layers.push_back(ui::PositionedFill(
          ui::make<RailArrow>(AppIcons::chevronLeft, ui::Alignment::centerLeft,
                              _canBack ? [this] { scrollBy(-1); } : std::function<void()>{}, tr("Scroll left"))));
      layers.push_back(ui::PositionedFill(
          ui::make<RailArrow>(AppIcons::chevronRight, ui::Alignment::centerRight,
                              _canForward ? [this] { scrollBy(1); } : std::function<void()>{}, tr("Scroll right"))));
    }
    return ui::Sized({.height = o.height},
                     ui::MouseRegion({.onEnter = [this](const ui::PointerDetails&) { setHovering(true); },
                                      .onExit = [this](const ui::PointerDetails&) { setHovering(false); },
                                      .opaque = false},
                                     ui::Stack({.fit = ui::StackFit::expand}, std::move(layers))));
  }

  // What the arrows offer (tests).
  bool canScrollBack() const { return _canBack; }
  bool canScrollForward() const { return _canForward; }
  double offset() const { return _controller.offset(); }

 private:
  // Runs fn at the end of the frame if this state still exists by then. The guard is tested inside
  // the callback because fn captures this, and the scheduler may call it after the rail is gone.
  void afterFrame(std::function<void()> fn) {
    if (!mounted()) return;
    context().stage().scheduler().addPostFrameCallback([fn = std::move(fn), alive = _alive.guard()] {
      if (alive) fn();
    });
  }
  // Brings the wanted card to the left edge: index 5 jumps to 5 * 276 = 1380. Near the end the
  // clamp stops at maxExtent, so the card then sits further right. No index, zero or a negative
  // one leaves the rail at its start.
  void openOnInitialIndex() {
    const auto i = view().o.initialIndex;
    if (!i || *i <= 0 || !_controller.hasDimensions()) return;
    _controller.jumpTo(std::clamp(*i * kGuideStride, 0.0, _controller.maxExtent()));
  }
  // Runs on every scroll notification, so it rebuilds only when a flag flips. With a maxExtent of
  // 1000 and an offset of 998, 2 pixels remain, which is within the slack, and forward turns off.
  void onScroll() {
    if (!mounted() || !_controller.hasDimensions()) return;
    const bool back = _controller.offset() > kSlack;
    const bool forward = _controller.maxExtent() - _controller.offset() > kSlack;
    if (back != _canBack || forward != _canForward)
      setState([&] {
        _canBack = back;
        _canForward = forward;
      });
  }
  void setHovering(bool on) {
    if (on != _hovering) setState([&] { _hovering = on; });
  }
  // Direction is -1 or 1. The step counts from the current offset, so a click during a running
  // animation starts from wherever the rail is then. Back from 300 by a step of 828 gives -528,
  // which the clamp turns into 0.
  void scrollBy(int direction) {
    if (!_controller.hasDimensions()) return;
    const double target = std::clamp(_controller.offset() + direction * guideRailStep(_controller.viewportExtent()),
                                     0.0, _controller.maxExtent());
    _controller.animateTo(target, 300, ui::Curves::easeOutCubic);
  }

  ui::ScrollController _controller;
  base::Subscription _scrolls;
  bool _canBack = false, _canForward = false, _hovering = false;
  // The last member is destroyed first, ahead of the controller that guarded callbacks use.
  base::AliveFlag _alive;
};

// A locked card loses its play mark and menu but keeps its tap. A coming soon card has no tap,
// menu or hover border at all, and is dimmed.
class EpisodeGuideCardState : public ui::State<EpisodeGuideCard> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const EpisodeGuideCard& card = view();
    const EpisodeCardFields& f = card.f;
    const AppColors& p = c(cx);
    const std::string heading = guideCardHeading(f);
    ui::Ref picture = ui::ClipRRect(ui::Radius(12), ui::Sized({.width = kGuideCardWidth, .height = kGuideStillHeight},
                                                              ui::Stack({.fit = ui::StackFit::expand}, layers(cx, p))));
    // The line under the heading may hold both parts, the soon label first, or none; with neither,
    // the row stays in place but empty.
    ui::Refs subParts;
    if (f.comingSoon) {
      subParts.push_back(ui::Text(tr("Coming soon"), {.style = AppTypography::body(12.5, {.color = p.ring})}));
      if (f.runtime) subParts.push_back(ui::Text("  ·  " + *f.runtime, {.style = subStyle(p)}));
    } else if (f.runtime) {
      subParts.push_back(ui::Text(*f.runtime, {.style = subStyle(p)}));
    }
    ui::Ref body = ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
        {picture, ui::Gap(8),
         ui::Text(heading,
                  {.style = AppTypography::head(14, {.color = f.comingSoon ? p.mutedText : p.text, .height = 1.3}),
                   .maxLines = 1,
                   .overflow = ui::TextOverflow::ellipsis}),
         ui::Gap(2), ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(subParts))});
    body = ui::Sized({.width = kGuideCardWidth}, body);
    if (f.comingSoon) {
      // One label replaces the card's separate texts, so a screen reader hears a single phrase
      // rather than the heading and the line below it.
      body = ui::Semantics({.label = trf("{0}, coming soon", {heading})}, ui::ExcludeSemantics(body));
    } else {
      std::function<void(ui::Offset)> menu;
      if (!f.locked) menu = [this](ui::Offset at) { openMenu(at); };
      body = Tactile({.onTap = f.onTap, .onSecondaryTapUp = menu, .scale = 0.98}, body);
    }
    return ui::MouseRegion({.cursor = f.comingSoon ? ui::MouseCursor::basic : ui::MouseCursor::click,
                            .onEnter = [this](const ui::PointerDetails&) { setHover(true); },
                            .onExit = [this](const ui::PointerDetails&) { setHover(false); },
                            .opaque = false},
                           body);
  }

 private:
  static ui::TextStyle subStyle(const AppColors& p) { return AppTypography::body(12.5, {.color = p.mutedText}); }

  // The order is the paint order: still, dimming, play mark, watched mark, progress bar, hover
  // border. The rounded clip in build trims them all.
  ui::Refs layers(ui::Context& cx, const AppColors& p) {
    const EpisodeGuideCard& card = view();
    const EpisodeCardFields& f = card.f;
    ui::Refs out{still(cx, p)};
    if (f.comingSoon) out.push_back(ui::ColoredBox(ui::Color(0x8C000000)));
    if (!f.locked && !f.comingSoon) {
      ui::Ref mark = f.starting ? ui::CircularProgress({.size = 22, .color = ui::Color::white, .strokeWidth = 2.5})
                                : AppIcon(AppIcons::play, {.size = 20, .color = ui::Color::white});
      out.push_back(ui::Center(ui::Box({.width = 46,
                                        .height = 46,
                                        .decoration = {.color = ui::Color(0x73000000), .shape = ui::Shape::circle},
                                        .alignment = ui::Alignment::center},
                                       mark)));
    }
    if (f.onToggleWatched) {
      ui::Ref toggle = WatchedToggle({.watched = card.done(), .onTap = f.onToggleWatched});
      // A done card shows its toggle all the time, others only under the pointer. The same flag
      // drives IgnorePointer, so a hidden toggle takes no clicks.
      const bool shown = card.done() || _hovering;
      out.push_back(
          // Shown on hover, yet always there for a screen reader.
          ui::Positioned({.top = 8, .right = 8},
                         ui::IgnorePointer(ui::OpacityKeepingSemantics(shown ? 1.0 : 0.0, toggle), !shown)));
    } else if (card.done()) {
      out.push_back(ui::Positioned({.top = 8, .right = 8}, AppIcon(AppIcons::eye, {.size = 16, .color = p.ring})));
    }
    // Progress 0.5 draws a bar 132 wide on the 264 card. From 0.95 on done() is true and the
    // watched mark stands in for the bar.
    if (!card.done() && f.progress) {
      out.push_back(ui::Positioned(
          {.left = 0, .bottom = 0, .width = kGuideCardWidth * std::clamp(*f.progress, 0.0, 1.0), .height = 3},
          ui::Keyed(ui::Key("episode-progress"), ui::ColoredBox(p.ring))));
    }
    if (_hovering && !f.comingSoon) {
      out.push_back(ui::IgnorePointer(ui::Box(
          {.decoration = {.radius = ui::Radius(12), .border = ui::Border::all(p.text.withOpacity(0.55), 1.5)}})));
    }
    return out;
  }

  ui::Ref still(ui::Context& cx, const AppColors& p) {
    const EpisodeCardFields& f = view().f;
    if (!f.imageUrl) return ui::ColoredBox(p.muted);
    // The image is decoded at the card's width in device pixels, 528 at a ratio of 2, so a large
    // source doesn't fill memory with detail that can't be seen.
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    const ui::Color fill = p.muted;
    // Copied because the placeholder builder runs later, when this view's fields may have been
    // replaced.
    std::optional<std::string> hash = f.blurhash;
    return ui::Image(platform::networkImage(*f.imageUrl),
                     {.fit = ui::BoxFit::cover,
                      .decodeWidth = static_cast<int>(std::lround(dpr * kGuideCardWidth)),
                      .fadeInMs = 200,
                      .placeholder = [fill, hash](ui::Context&) -> ui::Ref {
                        if (hash) return ui::make<BlurHashBox>(*hash, kBlurHashWidth, kBlurHashHeight);
                        return ui::ColoredBox(fill);
                      },
                      .error = [fill](ui::Context&, const std::string&) { return ui::ColoredBox(fill); }});
  }

  void setHover(bool on) {
    if (on != _hovering) setState([&] { _hovering = on; });
  }

  // Builds the actions from the fields as they are at the click. The mark entry reads watched, not
  // done(): at progress 0.97 without a mark the card looks done, yet the menu offers to mark it.
  void openMenu(ui::Offset at) {
    const EpisodeCardFields& f = view().f;
    std::vector<MenuAction> actions{{tr("Play"), AppIcons::playCircle, f.onTap}};
    if (f.onToggleWatched) {
      // The label follows the stored mark, which is what the toggle flips.
      actions.push_back(
          {f.watched ? tr("Mark as not watched") : tr("Mark as watched"), AppIcons::eye, f.onToggleWatched});
    }
    base::spawn(showContextMenu(context(), std::move(actions), at));
  }

  bool _hovering = false;
};

}  // namespace

// Moves one card less than fit whole, so a card already seen stays in view as a landmark. A width
// of 1200 holds 4 strides and steps 3 * 276 = 828; a width of 500 holds one and steps 276.
double guideRailStep(double viewportWidth) {
  const int perView = static_cast<int>(viewportWidth / kGuideStride);
  return (perView <= 1 ? 1 : perView - 1) * kGuideStride;
}

// Without a number the zero-based index gives it: index 3 and "Pilot" make "4. Pilot". Only an
// exact match drops the prefix, so "Episode 5" at number 4 becomes "4. Episode 5".
std::string guideCardHeading(const EpisodeCardFields& f) {
  const std::int64_t n = f.number.value_or(f.index + 1);
  if (f.title == "Episode " + std::to_string(n)) return f.title;
  return std::to_string(n) + ". " + f.title;
}

std::unique_ptr<ui::StateBase> GuideRail::createState() const { return std::make_unique<GuideRailState>(); }
std::unique_ptr<ui::StateBase> EpisodeGuideCard::createState() const {
  return std::make_unique<EpisodeGuideCardState>();
}

}  // namespace bl
