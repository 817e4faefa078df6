/*
 * Shows a paged carousel of titles with picture, caption, buttons and dots, plus arrows on
 * desktop. HomeHeroState holds the page number, the scroll controller and the rotation timer.
 * Arrows, keys and the timer go through step(), which scrolls the pager; the pager's onPageChanged
 * then writes the page back and rebuilds the dots. A press on the hero, or a step made by the
 * viewer, ends the rotation through touch(). A changed list of titles gets a new controller and a
 * new pager, and initState calls renew() before arm() so the controller exists before a tick or a
 * build needs it.
 */
#include "features/home/widgets/home_hero.h"

#include <algorithm>
#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "platform/images/network_image.h"
#include "ui/animation/implicit.h"
#include "ui/animation/reduced_motion.h"
#include "ui/animation/ticker_mode.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/image/image_view.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/lifecycle.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {
namespace {

const ui::Color kWhite{0xFFFFFFFF};

// The primary button: a spinner stands in for the play icon while its action runs.
class HeroButton : public ui::StatefulView {
 public:
  explicit HeroButton(HeroAction action) : action(std::move(action)) {}
  const HeroAction action;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class HeroButtonState : public ui::State<HeroButton> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Ref icon = _busy ? Spinner(16, p.background) : AppIcon(AppIcons::play, {.size = 16, .color = p.background});
    return Tactile({.onTap = [this] { base::spawn(go()); }},
                   pill(p.text, {icon, ui::Gap(8), label(view().action.label, p.background)}), ui::Key("hero-play"));
  }
  // Static, so that caption() can give the download button the same shape without a HeroButton.
  static ui::Ref pill(ui::Color fill, ui::Refs children) {
    return ui::Box({.padding = ui::Insets::symmetric(20, 11), .decoration = {.color = fill, .radius = 999}},
                   ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(children)));
  }
  static ui::Ref label(const std::string& text, ui::Color color) {
    return ui::Text(text, {.style = AppTypography::body(14, {.color = color, .weight = 600}), .maxLines = 1});
  }

 private:
  // Runs the action at most once at a time: taps that arrive while it is busy return at once. The
  // state may be gone by the time the action finishes, hence the guard taken before the wait.
  base::Task<> go() {
    if (_busy) co_return;
    auto alive = _alive.guard();
    setState([&] { _busy = true; });
    std::exception_ptr failure;
    try {
      auto run = view().action.run();
      co_await run;
    } catch (...) {
      // The failure is kept instead of thrown on the spot, so the spinner is cleared first and the
      // button can be used again; the exception is then passed on to the spawned task.
      failure = std::current_exception();
    }
    // The guard is tested first, because mounted() may not be called on a state that has been
    // destroyed.
    if (alive && mounted()) setState([&] { _busy = false; });
    if (failure) std::rethrow_exception(failure);
  }
  bool _busy = false;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> HeroButton::createState() const { return std::make_unique<HeroButtonState>(); }

// Stacks chip, title, facts, plot and buttons from top to bottom. Chip, facts and plot are skipped
// when empty, together with their spacing, so no gap is left behind.
ui::Ref caption(ui::Context& cx, const HomeHeroOptions& o, const ApiContent& t, const std::string& chip, bool desktop) {
  const AppColors& p = c(cx);
  ui::Refs col;
  if (!chip.empty())
    col.push_back(ui::Box({.margin = {.bottom = 10},
                           .padding = ui::Insets::symmetric(10, 4),
                           .decoration = {.color = p.ring.withOpacity(0.18), .radius = 999}},
                          ui::Text(chip, {.style = AppTypography::body(12, {.color = p.ring, .weight = 600})})));
  // The callback and the title are copied into the closure, so a tap does not depend on the
  // options object that was passed in.
  auto open = [&cx, f = o.open, t] { f(cx, t); };
  col.push_back(ui::MouseRegion(
      {.cursor = ui::MouseCursor::click},
      ui::GestureDetector({.onTap = open}, ui::Text(t.title, {.style = AppTypography::head(
                                                                  desktop ? 44 : 30, {.color = kWhite, .weight = 700}),
                                                              .maxLines = 2,
                                                              .overflow = ui::TextOverflow::ellipsis}))));
  std::string facts;
  // The separator goes before each fact but the first, giving for example "2021  ·  Film  ·
  // Drama".
  for (const std::string& f : heroFacts(t)) facts += (facts.empty() ? "" : "  ·  ") + f;
  if (!facts.empty())
    col.push_back(ui::Padding({.top = 8}, ui::Text(facts, {.style = AppTypography::body(13, {.color = p.mutedText}),
                                                           .maxLines = 1,
                                                           .overflow = ui::TextOverflow::ellipsis})));
  // Trimming first means a plot of nothing but spaces adds no row.
  if (std::string plot = trimText(t.plotSummary.value_or("")); !plot.empty())
    col.push_back(ui::Padding({.top = 8}, ui::Text(plot, {.style = AppTypography::prose(kWhite.withOpacity(0.82), 14),
                                                          .maxLines = 2,
                                                          .overflow = ui::TextOverflow::ellipsis})));
  // Both an unset action callback and one that returns nothing lead to the fallback below, which
  // opens the title just as a tap on its name does.
  std::optional<HeroAction> action = o.action ? o.action(cx, t) : std::nullopt;
  if (!action)
    action = HeroAction{tr("Watch now"), [open]() -> base::Task<> {
                          open();
                          co_return;
                        }};
  // The button is shown even when no download callback is set; a tap then does nothing.
  ui::Ref download = Tactile(
      {.onTap =
           [&cx, f = o.download, t] {
             if (f) f(cx, t);
           }},
      HeroButtonState::pill(kWhite.withOpacity(0.16), {AppIcon(AppIcons::downloadTray, {.size = 16, .color = kWhite}),
                                                       ui::Gap(8), HeroButtonState::label(tr("Download"), kWhite)}),
      ui::Key("hero-download"));
  col.push_back(
      ui::Padding({.top = 16}, ui::Wrap({.spacing = 10, .runSpacing = 10}, {ui::make<HeroButton>(*action), download})));
  ui::Ref column =
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min}, std::move(col));
  return desktop ? ui::ConstrainedBox({.maxWidth = 640}, column) : column;
}

// Builds one page. Layer order matters: the picture lies at the bottom, then a transparent tap
// area that opens the title, then the scrim, which ignores pointers so taps reach that area, and
// last the caption, whose buttons must come before the tap area.
ui::Ref slide(ui::Context& cx, const HomeHeroOptions& o, int index, double width, bool desktop) {
  const AppColors& p = c(cx);
  const ApiContent& t = o.titles[static_cast<std::size_t>(index)];
  const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
  // The plain card colour stays beneath the image, so it shows while the image loads and fades in,
  // and is the whole picture when the title has neither backdrop nor poster.
  ui::Ref picture = ui::ColoredBox(p.card);
  const ui::Alignment align = desktop ? ui::Alignment::topCenter : ui::Alignment{0, -0.2};
  if (t.backdrop && !t.backdrop->empty()) {
    picture = ui::Stack(
        {.fit = ui::StackFit::expand},
        {picture,
         ui::Image(
             platform::networkImage(heroImage(*t.backdrop, desktop)),
             {.fit = ui::BoxFit::cover, .alignment = align, .decodeWidth = desktop ? 1920 : 1280, .fadeInMs = 300})});
  } else if (!t.poster.empty()) {
    // Posters are requested by physical pixels: 390 wide at a ratio of 3 gives 1170, which picks
    // the bucket and the decode width.
    const int w = static_cast<int>(std::lround(width * dpr));
    picture = ui::Stack({.fit = ui::StackFit::expand},
                        {picture, ui::Image(cdnProvider(t.poster, CdnBuckets::forPixels(w), w),
                                            {.fit = ui::BoxFit::cover, .alignment = align, .fadeInMs = 300})});
  }
  // The chips list may be shorter than the titles; slides past its end get an empty chip, which
  // caption() leaves out.
  const std::string chip = index < static_cast<int>(o.chips.size()) ? o.chips[static_cast<std::size_t>(index)] : "";
  // Beside the arrows the caption starts past them, so a tall caption never runs under one.
  const bool arrows = desktop && o.titles.size() >= 2;
  const double inset = !desktop ? 20.0 : arrows ? std::max(48.0, kHeroArrowSide + kHeroArrowDiameter + 12) : 48.0;
  // The scrim is clear down to 35% of the height, 60% opaque at 72% and solid at the bottom, so
  // the caption stays readable and the picture runs into the page background.
  std::vector<ui::Color> scrim = {p.background.withOpacity(0), p.background.withOpacity(0.6), p.background};
  ui::Refs layers = {
      ui::PositionedFill(picture),
      ui::PositionedFill(
          ui::GestureDetector({.onTap = [&cx, f = o.open, t] { f(cx, t); }, .behavior = ui::HitBehavior::opaque},
                              ui::ColoredBox(ui::Color::transparent))),
      ui::PositionedFill(ui::IgnorePointer(
          ui::DecoratedBox({.gradient = ui::Gradient::linear(scrim, ui::Alignment::topCenter,
                                                             ui::Alignment::bottomCenter, {0.35, 0.72, 1.0})}))),
      ui::Positioned({.left = inset, .right = inset, .bottom = desktop ? 56.0 : 34.0}, caption(cx, o, t, chip, desktop))};
  return ui::Stack({.fit = ui::StackFit::expand}, std::move(layers));
}

ui::Ref dots(ui::Context& cx, int n, int current) {
  ui::Refs row;
  for (int i = 0; i < n; ++i) {
    const bool on = i == current;
    // The current dot is 20 wide and the others 6, so a page change animates one dot shrinking
    // while another grows. The row ignores pointers and lets presses through to the slide.
    row.push_back(
        ui::AnimatedContainer({.width = on ? 20.0 : 6.0,
                               .height = 6,
                               .margin = ui::Insets::symmetric(3, 0),
                               .decoration = {.color = on ? c(cx).ring : kWhite.withOpacity(0.35), .radius = 3}},
                              {.durationMs = 220}));
  }
  return ui::IgnorePointer(ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(row)));
}

}  // namespace

// Follows the width by aspect ratio within limits set by the screen. Desktop, 1280 wide on a
// screen 800 high: 1280 / (16 / 9) = 720, cut to the cap of 0.72 * 800 = 576. Compact, 390 wide on
// the same screen: about 421, between 340 and 512.
double HomeHeroMetrics::heightFor(bool desktop, double width, double screenHeight) {
  if (desktop) {
    const double cap = std::min(0.72 * screenHeight, 620.0);
    // On a low screen the cap drops below the minimum, for example 0.72 * 400 = 288. std::clamp is
    // undefined when its upper bound is under the lower one, so the minimum is returned directly.
    if (cap <= 320) return 320;
    return std::clamp(width / (16.0 / 9), 320.0, cap);
  }
  // Here the cap is raised to at least 340, which keeps the clamp's bounds in order.
  const double cap = std::max(0.64 * screenHeight, 340.0);
  return std::clamp(width / 0.9259259259259258, 340.0, cap);
}

// The order decides: anime wins over the Asian flag, and the content type counts only when neither
// is set. Any type other than "MOVIE" is called a series.
std::string heroKindOf(const ApiContent& t) {
  if (t.isAnime) return "Anime";
  if (t.isAsian) return t.asianType == "K" ? tr("Korean drama") : tr("Asian drama");
  return t.contentType == "MOVIE" ? tr("Film") : tr("Series");
}

// Collects the facts in display order. The kind is always there, so the list is never empty; a
// year of 0, a blank or "not rated" age rating in any letter case, and a rating of 0 or less are
// left out.
std::vector<std::string> heroFacts(const ApiContent& t) {
  std::vector<std::string> out;
  if (t.year() != 0) out.push_back(std::to_string(t.year()));
  out.push_back(heroKindOf(t));
  if (std::string age = trimText(t.parentalRating.value_or("")); !age.empty() && lowerText(age) != "not rated")
    out.push_back(age);
  if (t.meanRating.value_or(0) > 0) out.push_back("★ " + t.rating());
  int genres = 0;
  for (const std::string& g : t.genres) {
    // Blank genres are skipped without using up a place, so "", "Drama", "Crime", "War" gives
    // Drama and Crime.
    if (g.empty() || genres == 2) continue;
    out.push_back(tr(g));
    ++genres;
  }
  return out;
}

// Compares ids position by position, so the same titles in another order count as different.
// Changes to other fields of a title do not, which lets fresh data arrive without resetting the
// pager.
bool sameIds(const std::vector<ApiContent>& a, const std::vector<ApiContent>& b) {
  if (&a == &b) return true;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].contentId != b[i].contentId) return false;
  return true;
}

std::unique_ptr<ui::StateBase> HomeHero::createState() const { return std::make_unique<HomeHeroState>(); }

void HomeHeroState::initState() {
  _focus = std::make_unique<ui::FocusNode>(
      ui::FocusNodeOptions{.debugLabel = "home hero", .onKey = [this](const ui::KeyEvent& e) { return onKey(e); }});
  renew();
  arm();
}

// Ticker mode being off for this part of the tree marks the hero as hidden.
void HomeHeroState::didChangeDependencies() { _hidden = !ui::tickerModeOf(context()); }

// Starts over with a new controller at the start page. The generation is part of the pager's key,
// so raising it makes build() mount a new pager instead of updating the old one with a different
// controller.
void HomeHeroState::renew() {
  // The old pager unmounts after this build, still holding its controller: kept until it lets go.
  if (_pages) _retired.push_back(std::move(_pages));
  // The controller just retired usually still has its pager attached and survives this sweep; a
  // later renew() frees it once it is detached.
  std::erase_if(_retired, [](const auto& c) { return !c->hasClients(); });
  _pages = std::make_unique<ui::ScrollController>();
  ++_pagesGeneration;
  _page = start();
}

// Titles with the same ids keep the page, the controller and the running timer. A change of the
// interval alone restarts the timer but leaves the page where it is.
void HomeHeroState::didUpdateView(const HomeHero& old) {
  const bool changed = !sameIds(old.o.titles, view().o.titles);
  if (changed) renew();
  if (changed || old.o.rotateSeconds != view().o.rotateSeconds) arm();
}

// The timer's callback uses this state, so it must not fire after disposal.
void HomeHeroState::dispose() { _timer.cancel(); }

// Can be called repeatedly, since the old timer is cancelled first. No timer is set once the
// viewer has taken over, when the interval is 0 or less, or with fewer than two titles. The
// interval is in seconds: 8 becomes 8000 ms.
void HomeHeroState::arm() {
  _timer.cancel();
  if (_touched || view().o.rotateSeconds <= 0 || count() < 2) return;
  _timer = base::Timer::periodic(view().o.rotateSeconds * 1000, [this] {
    // A paused tick is dropped, not saved up: the timer keeps running and a later tick moves on.
    // Passing false keeps the rotation from counting as the viewer's own step and stopping itself.
    if (!paused()) step(1, false);
  });
}

void HomeHeroState::touch() {
  if (_touched) return;
  _touched = true;
  _timer.cancel();
}

// A viewer's step ends the rotation even if the pager cannot move yet. The target needs the
// viewport's extent, so nothing scrolls before the pager is attached and laid out.
void HomeHeroState::step(int delta, bool byViewer) {
  if (byViewer) touch();
  if (count() < 2 || !_pages->hasClients() || !_pages->hasDimensions()) return;
  // Pages are one viewport wide: from page 3, a step of 1 at a width of 400 scrolls to 1600.
  const double to = (_page + delta) * _pages->viewportExtent();
  // With reduced motion the page changes at once instead of sliding.
  const bool still = ui::reducedMotion() || ui::MediaQuery::of(context()).disableAnimations;
  if (still) {
    _pages->jumpTo(to);
  } else {
    _pages->animateTo(to, 300, ui::Curves::easeOutCubic);
  }
}

// Acts on key presses, not releases, and reports other keys as ignored so they remain available
// elsewhere.
ui::KeyResult HomeHeroState::onKey(const ui::KeyEvent& e) {
  if (!e.down) return ui::KeyResult::ignored;
  if (e.key == "Right")
    step(1);
  else if (e.key == "Left")
    step(-1);
  else
    return ui::KeyResult::ignored;
  return ui::KeyResult::handled;
}

ui::Ref HomeHeroState::build(ui::Context& cx) {
  const HomeHeroOptions& o = view().o;
  // Without titles the hero takes no space. This also keeps the page builder's modulo from
  // dividing by zero.
  if (o.titles.empty()) return ui::Sized({.width = 0, .height = 0});
  const bool desktop = desktopLayout(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  // The height depends on the width actually given, which is known only during layout. An
  // unbounded width falls back to the window's.
  ui::Ref hero = ui::LayoutBuilder([this, desktop, screenHeight = m.size.height](ui::Context& cx,
                                                                                 const ui::Constraints& k) {
    const HomeHeroOptions& o = view().o;
    const double width = k.hasBoundedWidth() ? k.maxWidth : ui::MediaQuery::of(cx).size.width;
    const double height = HomeHeroMetrics::heightFor(desktop, width, screenHeight);
    if (_width && *_width != width) {
      // A new width keeps the page in view.
      cx.stage().scheduler().addPostFrameCallback([this, alive = _alive.guard()] {
        // Runs after the frame because the new viewport extent exists only once layout is done.
        // Page 3 sits at offset 1200 when the viewport is 400 wide but at 1500 when it is 500. The
        // guard covers a state destroyed in between.
        if (alive && _pages->hasDimensions()) _pages->jumpTo(_page * _pages->viewportExtent());
      });
    }
    _width = width;
    const int n = count();
    ui::Ref pager = ui::Keyed(
        ui::Key("hero-pager-" + std::to_string(_pagesGeneration)),
        ui::Pager({.controller = _pages.get(),
                   .itemCount = n >= 2 ? std::nullopt : std::optional<int>(1),
                   .initialPage = _page,
                   .builder =
                       [this, width, desktop](ui::Context& cx, int page) {
                         // Maps an endless page number to a title. In C++ the remainder of a
                         // negative number is negative, so the count is added before the second
                         // modulo: with 5 titles, page -1 becomes 4 and page 7 becomes 2.
                         const int i = ((page % count()) + count()) % count();
                         return ui::Keyed(
                             ui::Key("hero-" + std::to_string(view().o.titles[static_cast<std::size_t>(i)].contentId)),
                             slide(cx, view().o, i, width, desktop));
                       },
                   .onPageChanged = [this](int page) { setState([&] { _page = page; }); }}));
    ui::Refs layers = {ui::PositionedFill(pager)};
    // A single title needs neither dots nor arrows.
    if (n >= 2) {
      layers.push_back(
          ui::Positioned({.left = 0, .right = 0, .bottom = desktop ? 22.0 : 10.0}, ui::Center(dots(cx, n, current()))));
      if (desktop) {
        auto arrow = [&](const IconData& icon, ui::Alignment a, int delta, const std::string& label) {
          return ui::PositionedFill(
              ui::Align({.alignment = a},
                        ui::Padding({.horizontal = kHeroArrowSide}, OverlayCircleButton({.icon = icon,
                                                                             .diameter = kHeroArrowDiameter,
                                                                             .iconSize = 20,
                                                                             .onTap = [this, delta] { step(delta); },
                                                                             .tooltip = label}))));
        };
        layers.push_back(arrow(AppIcons::chevronLeft, ui::Alignment::centerLeft, -1, tr("Previous")));
        layers.push_back(arrow(AppIcons::chevronRight, ui::Alignment::centerRight, 1, tr("Next")));
      }
    }
    (void)o;
    return ui::Sized({.height = height}, ui::Stack({.fit = ui::StackFit::expand}, std::move(layers)));
  });
  hero = ui::Focus({.node = _focus.get()}, hero);
  // Wraps the whole hero, so a press on a button, an arrow or the picture ends the rotation and
  // takes the focus, after which the Left and Right keys work.
  hero = ui::Listener({.onDown =
                           [this](const ui::PointerDetails&) {
                             touch();
                             if (!_focus->hasFocus()) _focus->requestFocus();
                           }},
                      hero);
  // Hover is noted without setState, as build() itself does not read it.
  hero = ui::MouseRegion({.onEnter = [this](const ui::PointerDetails&) { _hovered = true; },
                          .onExit = [this](const ui::PointerDetails&) { _hovered = false; },
                          .opaque = false},
                         hero);
  return ui::LifecycleListener({.onChange = [this](ui::AppLifecycle s) { _minimised = s == ui::AppLifecycle::hidden; }},
                               hero);
}

}  // namespace bl
