/*
 * Shows the offer for the next episode and lets one animation controller run the countdown. Its
 * value fills the band in the unlock button and gives the seconds in the label, and its completion
 * makes the same choice as a tap. The unlock tap, "Not now" and the completion all meet in
 * close(), which stops the controller and pops the route with the answer. The card and the second
 * button are shared with the cannot-play sheet.
 */
#include "features/player/widgets/free_episode_end_sheet.h"

#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/player/widgets/cannot_play_sheet.h"
#include "platform/images/network_image.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/transitions.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr double kButtonHeight = 50;

class FreeEpisodeEndSheetState : public ui::AnimatedState<FreeEpisodeEndSheet> {
 public:
  // The listener is attached before forward(), so the completion cannot be missed. The countdown
  // starts with the state, so the time the sheet takes to appear is part of the 10 s.
  void initState() override {
    _count = ui::AnimationController::make({.durationMs = FreeEpisodeEndSheet::kCountdownMs, .vsync = vsync()});
    _done = _count->listenStatus([this](ui::AnimationStatus s) {
      if (s == ui::AnimationStatus::completed && mounted()) close(true);
    });
    _count->forward();
  }
  // The subscription is dropped before the controller it listens to, so no status reaches a state
  // that is being torn down.
  void dispose() override {
    _done = {};
    _count.reset();
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const FreeEpisodeEndSheetOptions& o = view().options;
    // The heading keeps its distance with or without a picture: a still brings 20 of top padding
    // and a gap of 8 below it, while without one the padding is 0 and the gap is 28.
    ui::Refs rows;
    if (o.still) rows.push_back(still(c, *o.still));
    rows.push_back(ui::Gap(o.still ? 8 : 28));
    rows.push_back(ui::Text(trf("Episode {0} is ready", {std::to_string(o.episode)}),
                            {.style = AppTypography::head(22, {.color = c.onSheet, .weight = 700})}));
    rows.push_back(ui::Gap(8));
    rows.push_back(ui::Text(
        o.price ? trf("{0} a month unlocks everything.", {*o.price}) : tr("Premium unlocks every episode and film."),
        {.style = AppTypography::body(14, {.color = c.mutedText})}));
    rows.push_back(ui::Gap(20));
    rows.push_back(ui::Row({ui::Expanded(unlockButton(c)), ui::Gap(10),
                            SheetPill({.label = tr("Not now"),
                                       .onTap = [this] { close(false); },
                                       .height = kButtonHeight,
                                       .key = "free-end-not-now"})}));
    return EndSheetCard(cx, {.dialog = o.dialog, .side = 20, .top = o.still ? 20.0 : 0.0}, std::move(rows));
  }

 private:
  // The controller stops before the pop. Otherwise a tap in the last moments would leave it
  // running while the sheet animates out, and its completion would pop a second time.
  void close(bool unlock) {
    _count->stop();
    ui::Navigator::of(context()).pop(unlock);
  }

  // The same plain box serves while loading and after an error, so a picture that never arrives
  // leaves a muted area of the same 16:9 shape and the rows below do not move.
  ui::Ref still(const AppColors& c, const std::string& address) {
    ui::Ref plain = ui::ColoredBox(c.muted);
    ui::Ref picture = ui::Image(platform::networkImage(address),
                                {.fit = ui::BoxFit::cover,
                                 .placeholder = [plain](ui::Context&) { return plain; },
                                 .error = [plain](ui::Context&, const std::string&) { return plain; }});
    // Clear down to 45% of the height, then blending into the sheet's own colour at the bottom, so
    // the picture has no hard lower edge.
    ui::Ref fade =
        ui::DecoratedBox({.gradient = ui::Gradient::linear({c.sheet.withOpacity(0), c.sheet}, ui::Alignment::topCenter,
                                                           ui::Alignment::bottomCenter, {0.45, 1})});
    ui::Ref badge = ui::Box({.width = 52,
                             .height = 52,
                             .decoration = {.color = ui::Color::black.withOpacity(0.55),
                                            .shape = ui::Shape::circle,
                                            .border = ui::Border::all(ui::Color::white.withOpacity(0.2), 1)}},
                            ui::Center(AppIcon(AppIcons::lock, {.size = 22, .stroke = 2, .color = ui::Color::white})));
    return ui::ClipRRect(ui::Radius(16), ui::AspectRatio(16.0 / 9.0, ui::Stack({.fit = ui::StackFit::expand},
                                                                               {picture, fade, ui::Center(badge)})));
  }

  ui::Ref unlockButton(const AppColors& c) {
    // Only this builder runs again on each tick; the rest of the sheet is not rebuilt. The colours
    // are captured by value because the builder outlives the call that made it.
    ui::Ref face = ui::AnimatedBuilder(_count, [this, c](ui::Context&, ui::Ref) {
      const double t = _count->value();
      // Rounds the remaining time up: t = 0.54 leaves 4.6 and shows 5. The tiny subtraction
      // absorbs floating-point error, as (1 - 0.7) * 10 comes out just above 3 and would show 4.
      // The lower bound keeps the last frame at 1 instead of 0. The factor 10 is kCountdownMs in
      // seconds, so the two must change together.
      const int seconds = std::max(1, int(std::ceil((1 - t) * 10 - 1e-9)));
      ui::Ref band =
          ui::FractionallySized({.widthFactor = t, .heightFactor = 1, .alignment = ui::Alignment::centerLeft},
                                ui::ColoredBox(ui::Color::black.withOpacity(0.15)));
      ui::Ref label = ui::Center(
          ui::Text(trf("Unlock in {0}", {std::to_string(seconds)}),
                   {.style = AppTypography::head(15, {.color = c.onPrimary, .weight = 700}), .maxLines = 1}));
      return ui::Stack({.fit = ui::StackFit::expand}, {band, label});
    });
    // Clipping keeps the square-cornered band inside the pill's round ends.
    ui::Ref pill = ui::Box({.height = kButtonHeight,
                            .decoration = {.color = c.ring, .radius = ui::Radius(kButtonHeight / 2)},
                            .clip = true},
                           face);
    return ui::Keyed("free-end-unlock", Tactile({.onTap = [this] { close(true); }}, pill));
  }

  ui::AnimationControllerRef _count;
  base::Subscription _done;
};

}  // namespace

std::unique_ptr<ui::StateBase> FreeEpisodeEndSheet::createState() const {
  return std::make_unique<FreeEpisodeEndSheetState>();
}

ui::Ref FreeEpisodeEndSheetView(FreeEpisodeEndSheetOptions o) { return ui::make<FreeEpisodeEndSheet>(std::move(o)); }

}  // namespace bl
