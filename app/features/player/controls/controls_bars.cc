// What the viewer sees of the shown controls: the shade, the top bar, the
// transport row, the clock row around the scrub bar, the action row, the
// locked overlay and the buffering ring.
#include <ctime>

#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "features/player/controls/controls_state.h"
#include "features/player/widgets/loading_ring.h"
#include "features/player/widgets/player_glyphs.h"
#include "features/player/widgets/volume_boost_bar.h"
#include "platform/video/player.h"
#include "ui/animation/implicit.h"
#include "ui/animation/transitions.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

constexpr ui::Color kWhite = ui::Color::white;

// Only the optional is tested, so an absent message adds no wrapper at all, while an empty string
// would still get a tooltip.
ui::Ref maybeTooltip(const std::optional<std::string>& message, ui::Ref child) {
  if (!message) return child;
  return ui::Tooltip({.message = *message, .waitMs = 400}, std::move(child));
}

// Callers fill this by position (icon, key, onTap, tooltip, prominent, tint, label), so a field
// added in the middle would shift their arguments. The icon is held by reference: use the struct
// within the call it is built for and don't store it.
struct TopButtonArgs {
  const IconData& icon;
  std::string key;
  std::function<void()> onTap;
  std::optional<std::string> tooltip;
  bool prominent = false;
  std::optional<ui::Color> tint;
  std::string label;  // the accessible name when there is no tooltip to give it
};
ui::Ref topButton(TopButtonArgs a) {
  ui::Ref icon = AppIcon(a.icon, {.size = 24, .stroke = 2, .color = a.tint.value_or(kWhite)});
  ui::Ref box =
      ui::Box({.width = 46,
               .height = 46,
               .decoration = {.color = a.prominent ? ui::Color::black.withOpacity(0.45) : ui::Color::transparent,
                              .shape = ui::Shape::circle}},
              ui::Center(icon));
  // The accessible name goes to the Tactile and the tooltip wraps around it. Only the unlock
  // button leaves the tooltip out, and so it is the one that passes a label.
  return ui::Keyed(
      a.key,
      maybeTooltip(a.tooltip, Tactile({.onTap = std::move(a.onTap), .scale = 0.86, .semanticLabel = a.label}, box)));
}

ui::Ref seekButton(const IconData& icon, std::string key, std::function<void()> onTap, std::string tooltip) {
  ui::Ref box =
      ui::Sized({.width = 56, .height = 56}, ui::Center(AppIcon(icon, {.size = 36, .stroke = 1.6, .color = kWhite})));
  return ui::Keyed(key, maybeTooltip(tooltip, Tactile({.onTap = std::move(onTap), .scale = 0.9}, box)));
}

// While busy the disc loses its fill, its border and its glyph, but the 76-wide box and the tap
// handler stay. The row therefore doesn't shift when buffering starts or stops, and a tap still
// plays or pauses.
ui::Ref playButton(bool playing, bool busy, std::function<void()> onTap) {
  ui::Decoration disc{.shape = ui::Shape::circle};
  ui::Ref glyph = ui::Nothing();
  if (!busy) {
    disc.color = ui::Color::black.withOpacity(0.45);
    disc.border = ui::Border::all(kWhite.withOpacity(0.15), 1);
    glyph = AppIcon(playing ? PlayerGlyphs::pause : PlayerGlyphs::play, {.size = 44, .color = kWhite});
  }
  ui::Ref box = ui::Box({.width = 76, .height = 76, .decoration = disc}, ui::Center(glyph));
  return ui::Keyed(
      playing ? "player-pause" : "player-play",
      maybeTooltip(
          tr("Play / pause (Space)"),
          Tactile({.onTap = std::move(onTap), .scale = 0.9, .semanticLabel = playing ? tr("Pause") : tr("Play")},
                  box)));
}

// The compact form drops the written label but still hands it to the Tactile as the accessible
// name. It pads a 21-wide icon by 11 on each side, so it takes 43 across.
ui::Ref action(const IconData& icon, const std::string& label, std::string key, std::function<void()> onTap,
               bool compact) {
  ui::Ref body =
      compact
          ? ui::Padding({.horizontal = 11, .vertical = 8}, AppIcon(icon, {.size = 21, .stroke = 2, .color = kWhite}))
          : ui::Padding(
                {.all = 8},
                ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                        {AppIcon(icon, {.size = 21, .stroke = 2, .color = kWhite}), ui::Gap(9),
                         ui::Text(label, {.style = AppTypography::body(13, {.color = kWhite, .weight = 600})})}));
  return ui::Keyed(key, Tactile({.onTap = std::move(onTap), .scale = 0.92, .semanticLabel = label}, body));
}

// Formats a wall-clock time as local hours and minutes on the 24-hour clock. Seconds are cut, not
// rounded: 21:04:59 reads "21:04". localtime_r fills the caller's own tm instead of a shared
// static one.
std::string shortTime(std::int64_t wallMs) {
  const std::time_t s = wallMs / 1000;
  std::tm tm{};
  localtime_r(&s, &tm);
  char out[16];
  std::strftime(out, sizeof out, "%H:%M", &tm);
  return out;
}

}  // namespace

// Builds the unlocked controls in three layers, bottom to top: the shade with the bars, the
// transport band, and the volume column. A strip-sized area gets a one-row top bar, a smaller
// transport and icon-only actions; the clock row has the same form in both.
ui::Ref PlayerControlsState::overlay(const AppColors& c, ui::Size size) {
  const bool strip = PlayerControlMetrics::strip(size);
  const bool scrubbing = _scrubValue.has_value();
  // Fades its child out instead of removing it, so the layout keeps its shape and the scrub bar
  // stays where the pointer grabbed it. The ignore flag matters as much as the opacity: without it
  // the invisible buttons would still take taps.
  auto hideWhileScrubbing = [scrubbing](ui::Ref child) {
    return ui::IgnorePointer(ui::AnimatedOpacity(scrubbing ? 0 : 1, {.durationMs = 120}, std::move(child)), scrubbing);
  };
  const PlayerControlsOptions& p = o();

  // Top bar.
  ui::Refs buttons;
  buttons.push_back(topButton({PlayerGlyphs::fit, "player-fit", waking(p.onFit), tr("Change how it fits")}));
  buttons.push_back(topButton({PlayerGlyphs::pip, "player-pip", waking(p.onPip), tr("Picture in picture")}));
  // The moon turns to the brand colour while a sleep timer is set. The bare false before the tint
  // is the prominent field.
  buttons.push_back(topButton({PlayerGlyphs::moon, "player-sleep", waking(p.onSleepTimer), tr("Sleep timer"), false,
                               p.sleepTimer ? std::optional(c.brand) : std::nullopt}));
  if (p.onPlayOnTv) {
    buttons.push_back(topButton({PlayerGlyphs::tv, "player-play-on-tv", waking(p.onPlayOnTv), tr("Play on a TV")}));
  }
  // isFullscreen may be left empty, and calling an empty std::function throws, so it is tested
  // first; without it the button offers to enter full screen.
  const bool full = p.isFullscreen && p.isFullscreen();
  buttons.push_back(
      topButton({full ? PlayerGlyphs::exitFullscreen : PlayerGlyphs::enterFullscreen, "player-fullscreen",
                 waking(p.onToggleFullscreen), full ? tr("Exit full screen (F)") : tr("Full screen (F)")}));
  buttons.push_back(
      topButton({PlayerGlyphs::keyboard, "player-shortcuts", waking(p.onShortcuts), tr("Keyboard shortcuts (?)")}));
  buttons.push_back(topButton({PlayerGlyphs::lock, "player-lock",
                               [this] {
                                 // The lock is set before the wake, so the hide count that follows
                                 // already runs under the locked rule and ends on time even when
                                 // playback is paused.
                                 _chrome->setLocked(true);
                                 wake();
                               },
                               tr("Lock controls")}));
  // Back is the one top button that wakes nothing, since its tap closes the player.
  ui::Ref back = topButton({PlayerGlyphs::back, "player-back", p.onBack, tr("Close the film (Esc)")});
  ui::Ref title =
      ui::Text(p.title, {.style = AppTypography::head(15, {.color = kWhite, .letterSpacing = -0.2, .weight = 700}),
                         .maxLines = 1,
                         .align = strip ? ui::TextAlign::start : ui::TextAlign::center,
                         .overflow = ui::TextOverflow::ellipsis});
  // The title takes taps only when there are details to open. The vertical padding belongs to the
  // tap target, so it sits inside the Tactile.
  if (p.onDetails) {
    title = ui::Keyed("player-title",
                      ui::Tooltip({.message = tr("Details")}, Tactile({.onTap = waking(p.onDetails), .scale = 0.97},
                                                                      ui::Padding({.vertical = 8}, title))));
  }
  ui::Ref buttonRow = ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(buttons));
  // In the strip the title gets whatever width the buttons leave. Otherwise it is centred on the
  // whole bar: the left inset of 58 clears the back button (6 + 46 = 52) by 6, and the right inset
  // must stay equal to it or the title would move off centre.
  ui::Ref topBar =
      strip ? ui::Row({ui::Gap(6), back, ui::Gap(4), ui::Expanded(title), buttonRow, ui::Gap(6)})
            : ui::Stack({.fit = ui::StackFit::expand},
                        {ui::Positioned({.left = 58, .right = 58}, ui::Center(title)),
                         ui::Align({.alignment = ui::Alignment::centerLeft}, ui::Padding({.left = 6}, back)),
                         ui::Align({.alignment = ui::Alignment::centerRight}, ui::Padding({.right = 6}, buttonRow))});
  topBar = ui::Sized({.height = PlayerControlMetrics::kTopBarHeight}, topBar);

  // Transport.
  const bool busy = _src->buffering() && !p.switching;
  // The seek buttons pass signed seconds to the shared run counter instead of seeking on their
  // own. The busy flag leaves out switching, as bufferingRing does, so the play glyph gives way
  // just when the ring can take its place.
  ui::Ref transport = ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                              {seekButton(
                                   PlayerGlyphs::seekBack, "player-seek-back", [this] { _runs->fromButton(-10); },
                                   tr("Back 10 seconds (\u2190)")),
                               ui::Gap(32),
                               playButton(_src->playing(), busy,
                                          [this] {
                                            // Asks o() again at the tap instead of keeping p,
                                            // which is a reference meant for this build alone.
                                            if (o().onPlayPause) o().onPlayPause();
                                            wake();
                                          }),
                               ui::Gap(32),
                               seekButton(
                                   PlayerGlyphs::seekForward, "player-seek-forward", [this] { _runs->fromButton(10); },
                                   tr("Forward 10 seconds (\u2192)"))});
  // The row is as tall as its 76 play button, so fitting it into 48 scales everything by about
  // 0.63: the 56 seek buttons come out near 35.
  if (strip) transport = ui::Sized({.height = 48}, ui::FittedBox({}, transport));

  ui::Ref clockRow = clockRowAt(scrubbing);

  // Action row.
  ui::Refs actions;
  if (p.qualityLabel)
    actions.push_back(action(PlayerGlyphs::gear, *p.qualityLabel, "player-quality", waking(p.onQuality), strip));
  // The bar holds no level of its own: it is built from _volume's state and sends changes back
  // there. fromBar takes the boost first and the volume second. The tooltip is dropped once the
  // last pointer was a touch, as a finger doesn't hover.
  actions.push_back(ui::Keyed(
      "player-volume", VolumeBoostBarView({.volume = _volume->volume(),
                                           .boost = _volume->boostPercent(),
                                           .tooltip = _pointerKind != ui::PointerDevice::touch,
                                           .limited = _volume->limited(),
                                           .onChanged = [this](VolumeLevels l) { _volume->fromBar(l.boost, l.volume); },
                                           .onMute = [this] { _volume->toggleMute(); },
                                           .onActivity = [this] { wake(); },
                                           .onHeld =
                                               [this](bool held) {
                                                 // The lift may arrive after the controls have left
                                                 // the tree, when their state must not be touched.
                                                 if (!mounted()) return;
                                                 _volumeBarHeld = held;
                                                 if (!held) wake();  // the hide counts from the lift
                                               }})));
  // A rate within 0.01 of 1 reads as plain "Speed"; 1.25 reads "Speed (1.25x)".
  const std::string speed = isNormalRate(p.rate) ? tr("Speed") : trf("Speed ({0})", {rateLabel(p.rate)});
  actions.push_back(action(PlayerGlyphs::gauge, speed, "player-speed", waking(p.onSpeed), strip));
  if (p.onEpisodes)
    actions.push_back(action(PlayerGlyphs::episodes, tr("Episodes"), "player-episodes", waking(p.onEpisodes), strip));
  actions.push_back(action(PlayerGlyphs::audio, tr("Audio"), "player-audio", waking(p.onAudio), strip));
  actions.push_back(action(PlayerGlyphs::subtitles, tr("Subtitles"), "player-subtitles", waking(p.onSubtitles), strip));
  if (p.onPrevEpisode)
    actions.push_back(action(PlayerGlyphs::prev, tr("Prev Ep."), "player-prev", waking(p.onPrevEpisode), strip));
  if (p.onNextEpisode)
    actions.push_back(action(PlayerGlyphs::next, tr("Next Ep."), "player-next", waking(p.onNextEpisode), strip));
  // scaleDown shrinks the row when the labels are too wide for the screen, but never enlarges it
  // when there is room to spare.
  ui::Ref actionRow = ui::Padding(
      {.left = 12, .top = 10, .right = 12, .bottom = 8},
      ui::FittedBox({.fit = ui::BoxFit::scaleDown},
                    ui::Row({.mainAxis = ui::MainAxisAlignment::spaceAround, .mainAxisSize = ui::MainAxisSize::min},
                            std::move(actions))));

  // Darkest at the two ends, where the white text sits over the picture, and lightest at 22% of
  // the height, so the middle of the frame stays easy to see.
  ui::Ref shade = ui::DecoratedBox(
      {.gradient = ui::Gradient::linear({ui::Color::black.withOpacity(0.7), ui::Color::black.withOpacity(0.18),
                                         ui::Color::black.withOpacity(0.35), ui::Color::black.withOpacity(0.9)},
                                        ui::Alignment::topCenter, ui::Alignment::bottomCenter, {0, 0.22, 0.6, 1})});
  // Each bar keeps its pixels in a layer of its own, laid down again over every new video frame.
  ui::Ref column = ui::Column({hideWhileScrubbing(ui::RepaintBoundary(topBar)), ui::Spacer(),
                               ui::RepaintBoundary(clockRow), hideWhileScrubbing(ui::RepaintBoundary(actionRow))});
  ui::Ref scrim = pictureLayer(ui::Stack({.fit = ui::StackFit::expand}, {shade, column}), size);
  const ui::Insets band = PlayerControlMetrics::transportBand(size);
  ui::GestureOptions drags;  // the band takes the drags, not the hold
  addDrags(drags, size);
  ui::Ref transportLayer = ui::GestureDetector(
      std::move(drags), ui::Padding({.left = band.left, .top = band.top, .right = band.right, .bottom = band.bottom},
                                    ui::Center(hideWhileScrubbing(ui::RepaintBoundary(transport)))));
  // Later children lie on top and are offered a touch first, so the volume column must follow the
  // transport band, which spreads its drag detector over its whole area.
  return ui::Stack({.fit = ui::StackFit::expand}, {scrim, transportLayer, hideWhileScrubbing(levelColumn(size))});
}

// The clock row follows the position, the buffer, the scrub drag and the hover on its own: those
// rebuild this row alone, not the rest of the controls.
ui::Listenable PlayerControlsState::clockTicks() {
  // An aliasing shared_ptr: it shares ownership of _src but points at _clockTicks, so the address
  // is the same from one build to the next. It keeps the source alive, not this state, which the
  // listen lambda still uses through its raw this.
  return {std::shared_ptr<const void>(_src, &_clockTicks),
          [this](std::function<void()> fn) { return _clockTicks.listen(std::move(fn)); }};
}

// The scrubbing flag is fixed when the row is built, while position, duration and scrub target are
// read afresh on each tick. The start and the end of a scrub therefore need a rebuild of the
// overlay, not just a tick.
ui::Ref PlayerControlsState::clockRowAt(bool scrubbing) {
  return ui::AnimatedBuilder(clockTicks(), [this, scrubbing](ui::Context& cx, const ui::Ref&) {
    const AppColors& c = AppColors::of(cx);
    const PlayerControlsOptions& p = o();
    const std::int64_t duration = _src->duration(), position = _src->position();
    // During a scrub both clocks follow the target under the pointer instead of the playing
    // position.
    const std::int64_t shown = scrubTarget().value_or(position);
    // A position at or past the end, or a duration still at 0, leaves 0 and not a negative time:
    // 91,000 shown of 90,000 gives 0.
    const std::int64_t remaining = shown >= duration ? 0 : duration - shown;
    const bool total = ClockPreference::showTotal().get();
    ui::Ref right = ui::Keyed(
        "player-clock-right",
        ui::MouseRegion(
            {.cursor = ui::MouseCursor::click},
            ui::GestureDetector({.onTap =
                                     [this] {
                                       // The preference flips in a task of its own, so the tap
                                       // handler returns without waiting for it.
                                       base::spawn(ClockPreference::toggle());
                                       wake();
                                     },
                                 .behavior = ui::HitBehavior::opaque},
                                ui::Text(total ? formatClock(duration) : "-" + formatClock(remaining),
                                         {.style = AppTypography::body(15, {.color = kWhite, .weight = 600})}))));
    ui::Refs rightStack{right};
    if (!scrubbing) {
      // The end time is worked out from the real position, not from the scrub target, so it would
      // contradict the clocks during a drag and is left out then. No value means no line.
      if (auto ends = playbackEndsAt(base::clock().wallMs(), position, duration, p.rate)) {
        // Positioned, so it hangs under the right clock without adding to the row's height, which
        // would push the scrub bar out of line with the clocks. It ignores the pointer, leaving
        // taps to what lies beneath.
        rightStack.push_back(ui::Positioned(
            {.top = 20, .right = 0},
            ui::IgnorePointer(
                ui::Keyed("player-ends-at",
                          ui::Text(trf("Ends {0}", {shortTime(*ends)}),
                                   {.style = AppTypography::body(11, {.color = kWhite.withOpacity(0.5), .weight = 500}),
                                    .maxLines = 1,
                                    .softWrap = false})))));
      }
    }
    // The stack must not clip, because the "Ends" line starts 20 below its top and reaches past
    // its lower edge.
    return ui::Padding(
        {.horizontal = 18},
        ui::Row({ui::Text(formatClock(shown),
                          {.style = AppTypography::body(15, {.color = kWhite.withOpacity(0.72), .weight = 600})}),
                 ui::Gap(16), ui::Expanded(scrubArea(c)), ui::Gap(16),
                 ui::Stack({.alignment = ui::Alignment::topRight, .clip = false}, std::move(rightStack))}));
  });
}

// Offers nothing but the unlock button. This layer draws no shade, so the button is prominent: its
// own dark disc keeps the white icon readable on a bright picture.
ui::Ref PlayerControlsState::lockedOverlay() {
  return ui::Align({.alignment = ui::Alignment::centerRight},
                   ui::Padding({.right = 18}, topButton({PlayerGlyphs::unlock, "player-unlock",
                                                         [this] {
                                                           // Unlocking brings the full controls back, and the
                                                           // wake after it gives them a whole hide period
                                                           // instead of what was left of the locked one.
                                                           _chrome->setLocked(false);
                                                           wake();
                                                         },
                                                         std::nullopt, true, std::nullopt, tr("Unlock controls")})));
}

ui::Ref PlayerControlsState::bufferingRing(ui::Size size) {
  // Stays away during a switch and during a scrub, even if the source reports buffering.
  const bool show = _src->buffering() && !o().switching && !_scrubValue;
  ui::Ref ring = ui::Nothing();
  if (show) {
    // The same band that centres the transport, so the 80-wide ring falls around the place of the
    // 76-wide play button.
    const ui::Insets band = PlayerControlMetrics::transportBand(size);
    ring =
        ui::DecoratedBox({.gradient = ui::Gradient::radial({ui::Color::black.withOpacity(0.5), ui::Color::transparent},
                                                           ui::Alignment::center, 0.67)},
                         ui::Padding({.left = band.left, .top = band.top, .right = band.right, .bottom = band.bottom},
                                     ui::Center(LoadingRing({.size = 80, .label = tr("Buffering video")}))));
  }
  // The inner key changes between "ring" and "none", which tells the switcher that its child is a
  // new one and makes it fade. The ring ignores the pointer so that the play button under it can
  // still be pressed.
  return ui::Keyed("player-buffering-ring", ui::IgnorePointer(ui::AnimatedSwitcher(
                                                {.durationMs = 120}, ui::Keyed(show ? "ring" : "none", ring))));
}

}  // namespace bl
