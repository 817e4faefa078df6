/*
 * Shows panels and full-window pages over the player as modal routes and hands the popped value
 * back to whoever awaits it. showPlayerPanelValue pushes a PanelRoute on the root navigator, and
 * its builder sets the caller's content inside panelPage for width and margins. Rows and the close
 * button end the panel through closePlayerPanel, after which showPlayerPanel casts the std::any to
 * the type asked for. The season overlay takes a second path: it pushes a FadePageRoute on the
 * nearest navigator and pops a SeasonVariant itself. On both paths the type popped has to match
 * the type awaited.
 */
#include "features/player/sheets/player_sheets.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/player/sheets/panel_rows.h"
#include "ui/animation/transitions.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

const ui::Color kWhite(0xFFFFFFFF);

// Quick at first and slow at the end: 0.5 gives 1 - 0.125 = 0.875.
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }
// Slow at first and quick at the end: 0.5 gives 0.125.
double easeInCubic(double t) { return t * t * t; }
// Ease-out on the way in, ease-in on the way out.
double eased(const ui::Animation<double>& a) {
  // The curve is chosen by status, so the same raw value reads differently by direction: 0.5 is
  // 0.875 while opening and 0.125 while closing.
  return a.status() == ui::AnimationStatus::reverse ? easeInCubic(a.value()) : easeOutCubic(a.value());
}

// The side panel's route: fades in while the whole page slides in from the right by 6 % of the window.
class PanelRoute : public ui::ModalRoute {
 public:
  explicit PanelRoute(ui::ModalRouteOptions o) : ModalRoute(std::move(o), Entrance::fade) {}
  ui::Ref buildTransition(ui::Context&, const ui::Animation<double>& animation, const ui::Animation<double>&,
                          ui::Ref page) override {
    // One eased number drives both the fade and the slide, which keeps them in step. In a window
    // 1000 wide the page starts 60 to the right, and at t = 0.875 it is 7.5 away from its place.
    const double t = eased(animation);
    ui::Ref moving = ui::Opacity(t, ui::FractionalTranslation({0.06 * (1 - t), 0}, std::move(page)));
    // The barrier comes first so that the page is painted over it. It is handed the raw animation
    // value, not the eased t.
    return ui::Stack({.fit = ui::StackFit::expand},
                     {ui::PositionedFill(barrier(animation.value())), ui::PositionedFill(std::move(moving))});
  }
};

// A full-window page that fades in and out; its own page handles taps outside its content.
class FadePageRoute : public ui::ModalRoute {
 public:
  explicit FadePageRoute(ui::ModalRouteOptions o) : ModalRoute(std::move(o), Entrance::fade) {}
  ui::Ref buildTransition(ui::Context&, const ui::Animation<double>& animation, const ui::Animation<double>&,
                          ui::Ref page) override {
    // No barrier is placed here, unlike in PanelRoute, so a page shown this way has to bring its
    // own backdrop and its own layer for taps outside, as seasonOverlayPage does.
    return ui::Opacity(eased(animation), std::move(page));
  }
};

// Sets the content at the right edge, 12 inside the safe area on each side. The width is taken
// from the whole window, before these margins are removed. playerPanelCover repeats the right
// margin in its sum, so a change to the 12 has to be made there as well.
ui::Ref panelPage(ui::Context& cx, ui::Ref content, double maxWidth) {
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  const double width = playerPanelWidthFor(maxWidth, m.size.width);
  const ui::Insets safe = m.padding;
  return ui::Padding(
      ui::Edges::from(safe + ui::Insets::all(12)),
      ui::Align({.alignment = ui::Alignment::centerRight}, ui::Sized({.width = width}, std::move(content))));
}

// Closes with an empty value, which showPlayerPanel turns into none. The tap handler holds cx by
// reference, so cx has to belong to an element that lives as long as the button; PlayerPanel
// passes the context of its own Builder.
ui::Ref closeButton(ui::Context& cx) {
  const AppColors& p = c(cx);
  return Tactile({.onTap = [&cx] { closePlayerPanel(cx); }, .semanticLabel = tr("Close")},
                 ui::Box({.width = 34,
                          .height = 34,
                          .decoration = {.color = kWhite.withOpacity(0.08), .shape = ui::Shape::circle},
                          .alignment = ui::Alignment::center},
                         AppIcon(AppIcons::close, {.size = 16, .color = p.text})),
                 ui::Key("player-panel-close"));
}

}  // namespace

// The share of the window decides below about 957 for a 440 panel (440 / 0.46) and below about 522
// for a 240 one. A window 800 wide gives min(440, 368) = 368.
double playerPanelWidthFor(double maxWidth, double windowWidth) { return std::min(maxWidth, 0.46 * windowWidth); }

// Of the 24, 12 is the right margin panelPage leaves and 12 is a gap on the panel's left side.
// With a window 800 wide and no safe inset at the right, a 440 panel covers 368 + 24 = 392.
double playerPanelCover(ui::Context& cx, double panelWidth) {
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  return playerPanelWidthFor(panelWidth, m.size.width) + 24 + m.padding.right;
}

base::Task<std::any> showPlayerPanelValue(ui::Context& cx, std::function<ui::Ref(ui::Context&)> builder,
                                          double maxWidth) {
  ui::ModalRouteOptions o{.builder =
                              [builder = std::move(builder), maxWidth](ui::Context&) {
                                // The inner Builder supplies a context that lies inside the pushed
                                // route. The content needs it because closePlayerPanel looks up
                                // the navigator from the context it is given, and the opener's cx
                                // may sit under a different, nested navigator.
                                return ui::Builder([builder, maxWidth](ui::Context& inner) {
                                  return panelPage(inner, builder(inner), maxWidth);
                                });
                              },
                          .durations = {.forwardMs = 220, .reverseMs = 220},
                          .barrierColor = ui::Color(0x80000000),
                          .barrierDismissible = true,
                          .barrierLabel = "Dismiss"};
  return ui::Navigator::rootOf(cx).push(std::make_shared<PanelRoute>(std::move(o)));
}

// Pops the navigator nearest to cx, so cx must come from within the panel. The value has to hold
// exactly the T given to showPlayerPanel: any_cast does not convert, so an int popped for a double
// is answered as none.
void closePlayerPanel(ui::Context& cx, std::any value) { ui::Navigator::of(cx).pop(std::move(value)); }

ui::Ref PlayerPanel(PlayerPanelOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs heading = {ui::Text(o.title, {.style = AppTypography::head(17, {.color = p.text, .weight = 700}),
                                           .maxLines = 1,
                                           .overflow = ui::TextOverflow::ellipsis})};
    if (o.subtitle)
      heading.push_back(
          ui::Text(*o.subtitle, {.style = AppTypography::body(11.5, {.color = p.mutedText, .letterSpacing = 0.6}),
                                 .maxLines = 1,
                                 .overflow = ui::TextOverflow::ellipsis}));
    // Expanded gives the title column the width left beside the button, so a long title ends in an
    // ellipsis instead of pushing the button out.
    ui::Ref header = ui::Padding(
        {.left = 18, .top = 14, .right = 12, .bottom = 12},
        ui::Row({ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 2},
                     heading)),
                 ui::Gap(8), closeButton(cx)}));
    // The card is as tall as its content while that fits. Flexible with shrinkWrap caps the scroll
    // view at the height left over, so tall content scrolls while the header and the divider stay
    // in place. The clip keeps scrolled rows inside the rounded corners.
    return ui::Box(
        {.decoration = {.color = p.sheet, .radius = 20, .border = ui::Border::all(p.line.withOpacity(0.7), 1)},
         .clip = true},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                   {header, ui::Box({.height = 1, .decoration = {.color = p.line.withOpacity(0.6)}}),
                    ui::Flexible(ui::ScrollView({.padding = ui::Insets::all(12), .shrinkWrap = true}, o.content))}));
  });
}

// Sleep timer -----------------------------------------------------------------

ui::Ref SleepTimerPanel(SleepTimerPanelOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    // The order here is the order of the rows.
    static constexpr SleepTimerChoice kChoices[] = {SleepTimerChoice::endOfItem, SleepTimerChoice::minutes15,
                                                    SleepTimerChoice::minutes30, SleepTimerChoice::minutes45,
                                                    SleepTimerChoice::minutes60};
    ui::Refs rows;
    for (SleepTimerChoice choice : kChoices) {
      // A choice without a duration, endOfItem, takes the "End of this ..." wording, which depends
      // on series. The others show whole minutes: 900000 / 60000 gives "15 minutes".
      const auto ms = sleepTimerDurationMs(choice);
      const std::string label =
          ms ? std::to_string(*ms / 60000) + " minutes" : tr(o.series ? "End of this episode" : "End of this film");
      rows.push_back(PickerRow({.label = label, .selected = o.current == choice, .onTap = [&cx, choice] {
                                  closePlayerPanel(cx, SleepTimerPick{choice});
                                }}));
    }
    // "Off" is offered only while a timer is set. It closes with a pick whose choice is empty,
    // which the caller can tell from a dismissal, where there is no pick at all.
    if (o.current) {
      rows.push_back(ui::Gap(6));
      rows.push_back(PickerRow({.label = tr("Off"), .onTap = [&cx] { closePlayerPanel(cx, SleepTimerPick{}); }}));
    }
    std::optional<std::string> left;
    if (o.remainingMs) left = formatSleepRemaining(*o.remainingMs) + " LEFT";
    return PlayerPanel(
        {.title = tr("Sleep timer"),
         .subtitle = left,
         .content = ui::Column(
             {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 6},
             rows)});
  });
}

// The options are copied into the builder, so the remaining time stays the one passed at opening
// and does not count down while the panel is open.
base::Task<std::optional<SleepTimerPick>> showSleepTimerPanel(ui::Context& cx, SleepTimerPanelOptions o) {
  return showPlayerPanel<SleepTimerPick>(
      cx, [o](ui::Context&) { return SleepTimerPanel(o); }, kSleepPanelWidth);
}

// Season overlay ----------------------------------------------------------------

double seasonOverlayOffset(std::optional<int> currentSeason, const std::vector<SeasonVariant>& seasons) {
  // The first matching season wins. An empty list or a season that is not listed gives 0, the top
  // of the list. Season 5 of 1 to 8 has index 4 and gives 4 * 62.4 = 249.6.
  for (std::size_t i = 0; i < seasons.size(); ++i)
    if (seasons[i].season == currentSeason) return static_cast<double>(i) * kSeasonRowHeight;
  return 0;
}

namespace {

class SeasonList : public ui::StatefulView {
 public:
  SeasonList(std::optional<int> current, std::vector<SeasonVariant> seasons)
      : current(current), seasons(std::move(seasons)) {}
  const std::optional<int> current;
  const std::vector<SeasonVariant> seasons;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SeasonListState : public ui::State<SeasonList> {
 public:
  void initState() override {
    // Created once per state, so the opening offset applies to the first layout and a rebuild does
    // not throw away the viewer's scrolling.
    _controller = std::make_unique<ui::ScrollController>(
        ui::ScrollControllerOptions{.initialOffset = seasonOverlayOffset(view().current, view().seasons)});
  }
  ui::Ref build(ui::Context& cx) override {
    // This padding puts the row at the scroll offset just above the window's middle: at height 720
    // it is 360 - 62.4 = 297.6, so that row spans 297.6 to 360. The same padding below lets the
    // last season scroll there too. Windows lower than 124.8 would give a negative inset, hence
    // the max with 0.
    const double inset = std::max(0.0, ui::MediaQuery::of(cx).size.height / 2 - kSeasonRowHeight);
    const auto& seasons = view().seasons;
    const std::optional<int> current = view().current;
    return ui::LazyList(
        {.controller = _controller.get(),
         .itemCount = static_cast<int>(seasons.size()),
         .itemExtent = kSeasonRowHeight,
         .builder =
             [&cx, seasons, current](ui::Context&, int i) {
               const SeasonVariant& s = seasons[static_cast<std::size_t>(i)];
               const bool now = s.season == current;
               ui::TextStyle style = now ? AppTypography::head(26, {.color = kWhite, .weight = 700})
                                         : AppTypography::head(21, {.color = kWhite.withOpacity(0.55), .weight = 500});
               // Opaque makes the whole row answer, not just the text. The popped value must be a
               // SeasonVariant, the type showSeasonOverlay awaits.
               return ui::GestureDetector(
                   {.onTap = [&cx, s] { ui::Navigator::of(cx).pop(s); }, .behavior = ui::HitBehavior::opaque},
                   ui::Center(ui::Text(s.displayName(), {.style = style,
                                                         .maxLines = 1,
                                                         .align = ui::TextAlign::center,
                                                         .overflow = ui::TextOverflow::ellipsis})));
             },
         .padding = ui::Insets{0, inset, 0, inset}});
  }

 private:
  // The list gets a raw pointer to this controller, so the state has to keep it for as long as the
  // list is in use.
  std::unique_ptr<ui::ScrollController> _controller;
};

std::unique_ptr<ui::StateBase> SeasonList::createState() const { return std::make_unique<SeasonListState>(); }

// The dark backdrop lies under the column and takes the taps nothing above it claims. Both it and
// the close button pop without a value, which answers none.
ui::Ref seasonOverlayPage(ui::Context& cx, std::optional<int> current, const std::vector<SeasonVariant>& seasons) {
  ui::Ref close = Tactile({.onTap = [&cx] { ui::Navigator::of(cx).pop(); }, .semanticLabel = tr("Close")},
                          ui::Box({.width = 62,
                                   .height = 62,
                                   .decoration = {.color = kWhite, .shape = ui::Shape::circle},
                                   .alignment = ui::Alignment::center},
                                  AppIcon(AppIcons::close, {.size = 24, .color = ui::Color(0xFF000000)})),
                          ui::Key("season-overlay-close"));
  return alwaysDark(ui::Stack(
      {.fit = ui::StackFit::expand},
      {ui::PositionedFill(
           ui::GestureDetector({.onTap = [&cx] { ui::Navigator::of(cx).pop(); }, .behavior = ui::HitBehavior::opaque},
                               ui::ColoredBox(ui::Color(0xDB000000)))),
       ui::Column({.crossAxis = ui::CrossAxisAlignment::center}, {ui::Expanded(ui::make<SeasonList>(current, seasons)),
                                                                  ui::Padding({.top = 12, .bottom = 28}, close)})}));
}

}  // namespace

// Builds the route without pushing it; the caller pushes it and thereby chooses the type it
// awaits.
std::shared_ptr<ui::Route> playerPageRoute(std::function<ui::Ref(ui::Context&)> builder, std::int64_t openMs,
                                           std::int64_t closeMs, std::string barrierLabel) {
  ui::ModalRouteOptions o{.builder = std::move(builder),
                          .durations = {.forwardMs = openMs, .reverseMs = closeMs},
                          .barrierDismissible = true,
                          .barrierLabel = std::move(barrierLabel)};
  return std::make_shared<FadePageRoute>(std::move(o));
}

base::Task<std::optional<SeasonVariant>> showSeasonOverlay(ui::Context& cx, std::optional<int> currentSeason,
                                                           std::vector<SeasonVariant> seasons) {
  auto route = playerPageRoute(
      [currentSeason, seasons](ui::Context&) {
        return ui::Builder(
            [currentSeason, seasons](ui::Context& inner) { return seasonOverlayPage(inner, currentSeason, seasons); });
      },
      200, 160, "Close seasons");
  // The nearest navigator is used here, not the root one the panels go to. The pops in the page
  // look up their navigator from the inner context, which lies inside this route.
  auto shown = ui::Navigator::of(cx).stack().pushFor<SeasonVariant>(std::move(route));
  co_return co_await shown;
}

}  // namespace bl
