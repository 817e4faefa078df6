// The screen's view: the picture fitted on black, the captions the screen
// draws itself, the "Opening video" ring until a source is open, the error
// face, and over the picture the controls, the skip pieces and the keys.
#include "core/i18n/tr.h"
#include "core/widgets/retry_button.h"
#include "core/widgets/tactile.h"
#include "features/home/data/continue_watching.h"
#include "features/player/controls/pip_controls.h"
#include "features/player/controls/player_controls.h"
#include "features/player/data/adaptive_bitrate.h"
#include "features/player/data/episode_meta.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "features/player/widgets/auto_next_prompt.h"
#include "features/player/widgets/buffer_hud.h"
#include "features/player/widgets/connection_notice.h"
#include "features/player/widgets/loading_ring.h"
#include "features/player/widgets/skip_overlays.h"
#include "ui/decoration.h"
#include "ui/focus/shortcuts.h"
#include "ui/image/texture_view.h"
#include "ui/layout.h"
#include "ui/lifecycle.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr ui::Color kBlack(0xff000000);
constexpr ui::Color kWhite(0xffffffff);

// libmpv's cache fill speed in bytes a second.
base::Task<std::optional<double>> cacheSpeed(platform::video::Player& player) {
  // A property that gives no text yields no speed rather than zero.
  std::optional<std::string> text = co_await MpvRead::read(player, "cache-speed");
  co_return text ? parseCacheSpeed(*text) : std::nullopt;
}

}  // namespace

// Captions rise above the controls only when these show and no panel is open; a panel pushes them
// sideways instead. With no clearance or safe area and a lift of 10, visible controls give a
// bottom of 126. A panel 300 wide gives a bottom of 28 and a right edge of 324.
ui::Edges captionPadding(const CaptionStyle& style, std::optional<double> panelCover, bool chromeShown,
                         double safeBottom, double gestureClearance) {
  const double base = chromeShown && !panelCover ? gestureClearance + 116 : 18;
  return {.left = 24, .top = 0, .right = panelCover.value_or(0) + 24, .bottom = safeBottom + base + style.lift};
}

namespace {

ui::Ref openingFace() {
  return ui::Center(ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                               {LoadingRing({.size = 80, .label = tr("Opening video")}), ui::Gap(14),
                                ui::Text(tr("Opening video"), {.style = {.size = 15, .color = kWhite}})}));
}

// Retry is offered only when offline, where it also takes the focus. Otherwise Close stands alone
// and becomes the primary button.
ui::Ref errorFace(const std::string& text, bool offline, std::function<base::Task<>()> retry,
                  std::function<void()> close) {
  ui::Refs buttons;
  if (offline) buttons.push_back(RetryButton({.retry = std::move(retry), .label = tr("Retry"), .autofocus = true}));
  if (offline) buttons.push_back(ui::Gap(12));
  buttons.push_back(RetryButton({.onPressed = std::move(close), .label = tr("Close"), .primary = !offline}));
  return ui::Keyed(
      ui::Key("player-error"),
      ui::Center(ui::Padding(
          {.all = 24},
          ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                     {ui::Text(text, {.style = {.size = 16, .color = kWhite}, .align = ui::TextAlign::center}),
                      ui::Gap(18), ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(buttons))}))));
}

ui::Ref captionLayer(const std::string& line, const CaptionStyle& style, ui::Edges padding) {
  // Without this an empty line would still draw its padded background box.
  if (line.empty()) return ui::Nothing();
  const ui::Color text(style.color);
  // The opacity becomes the alpha byte over black: 0.5 gives 127, so 0x7f000000. It must lie
  // between 0 and 1, since a larger value does not fit the byte.
  const ui::Color back(static_cast<std::uint32_t>(style.backgroundOpacity * 255) << 24);
  return ui::Padding(padding, ui::Align({.alignment = ui::Alignment::bottomCenter},
                                        ui::Keyed(ui::Key("player-caption"),
                                                  ui::Box({.padding = ui::Insets::symmetric(10, 4),
                                                           .decoration = {.color = back, .radius = ui::Radius(4)}},
                                                          ui::Text(line, {.style = {.size = style.size, .color = text},
                                                                          .align = ui::TextAlign::center})))));
}

}  // namespace

// Every state but resumed records the position at once, as the app may not get another chance to
// run. Coming back first flushes the watch list and then renews the session.
void PlayerScreenState::onLifecycle(ui::AppLifecycle state) {
  if (state != ui::AppLifecycle::resumed) {
    _parts->recorder.record();
    return;
  }
  base::spawn(base::launch([this, a = alive()]() -> base::Task<> {
    co_await ContinueWatching::instance().flushIfDirty();
    // The flush suspends, and the screen may be gone when it returns.
    if (a) _parts->sessions.renewIfLapsing();
  }));
}


// Builds the picture layers with the standby last, so that it is painted on top. Both go through
// the same fitting, which keeps the picture from jumping in size when one replaces the other.
ui::Ref PlayerScreenState::picture(ui::Size window) {
  // A window without height has no aspect; leaving it empty avoids a division by zero.
  const std::optional<double> windowAspect =
      window.height > 0 ? std::optional<double>(window.width / window.height) : std::nullopt;
  const VideoFit chosen = fit();
  auto fitted = [&](ui::PixelBufferRef frames, const char* key) {
    // A fit with a fixed aspect shapes the box and stretches the frame to fill it. The other fits
    // give the texture the whole area and let boxFitFor() decide from the window's and the video's
    // aspects.
    if (std::optional<double> aspect = videoFitAspect(chosen)) {
      return ui::PositionedFill(ui::Keyed(
          key,
          ui::Center(ui::AspectRatio(*aspect, ui::TextureView(frames, {.fit = ui::BoxFit::fill, .bars = kBlack})))));
    }
    return ui::PositionedFill(
        ui::Keyed(key, ui::TextureView(frames, {.fit = boxFitFor(chosen, windowAspect, _aspect), .bars = kBlack})));
  };
  ui::Refs layers{fitted(_frames, "player-picture")};
  // While a seamless switch runs, the standby player's picture covers the main one reopening behind it.
  if (ui::PixelBufferRef standby = _parts->standbyPicture()) layers.push_back(fitted(standby, "player-standby"));
  return ui::Stack({.fit = ui::StackFit::expand}, std::move(layers));
}

// Called on each build that shows the controls, so labels and flags are snapshots of that moment,
// while the handlers read the screen's state when they are pressed.
PlayerControlsOptions PlayerScreenState::controlsOptions(ui::Size window) {
  const std::optional<double> windowAspect =
      window.height > 0 ? std::optional<double>(window.width / window.height) : std::nullopt;
  const VideoFit chosen = fit();
  // The returned handler keeps a reference, not a copy: it runs whatever function the member holds
  // when pressed and does nothing if that is empty. So pass only members of the screen here, never
  // a temporary.
  auto panel = [](const std::function<void()>& call) {
    return [&call] {
      if (call) call();
    };
  };
  PlayerControlsOptions o{
      .player = _player.get(),
      .switching = _parts->standbyPicture() != nullptr,
      .markers = _parts->skips.markers(),
      .title = heading(),
      .onBack = [this] { closePlayer(); },
      .onPlayPause = [this] { base::spawn(togglePlayPause()); },
      .onQuality = [this] { base::spawn(_parts->quality.pickQuality()); },
      .onSubtitles = panel(_panelCalls.subtitles),
      .onAudio = panel(_panelCalls.audio),
      .onSpeed = [this] { base::spawn(pickSpeed()); },
      .fitLabel = tr(videoFitLabel(chosen)),
      .onFit = [this] { setState([&] { _chosenFit = nextVideoFit(fit()); }); },
      .fitDetail = detailFor(chosen, boxFitFor(chosen, windowAspect, _aspect)),
      .onSeeked =
          [this](std::int64_t target) {
            _parts->noteReaderSeek(target);
            // A seek to an early target is also recorded straight away: 119'999 is, 120'000 is
            // not.
            if (target < 120'000) _parts->recorder.record(target, true);
          },
      .onPip = [this] { base::spawn(enterPip()); },
      .onChromeChanged = [this](bool shown) { onChromeChanged(shown); },
      .rate = _rate,
      .onToggleFullscreen = [this] { toggleFullscreen(); },
      .isFullscreen = [this] { return _fullscreen; },
      .onShortcuts = [this] { base::spawn(showShortcuts()); },
      .link = &_link,
      .hideWhenSmall = true,
      .onSleepTimer = panel(_panelCalls.sleepTimer),
      .sleepTimer = _sleep,
      .onHoldSpeed = [this](bool held) { holdSpeed(held); },
  };
  // The detail arrives untranslated and may be absent, in which case it stays so.
  if (o.fitDetail) o.fitDetail = tr(*o.fitDetail);
  // From here on a handler is set only if there is something for it to act on, so the options have
  // to be rebuilt when that changes.
  if (_contentId) o.onDetails = [this] { base::spawn(showDetails()); };
  // A local file has no quality to choose, so its label stays unset.
  if (!isLocal()) {
    const QualitySwitch& q = _parts->quality;
    // Counts as automatic only when automatic quality is both offered and switched on. The
    // resolution is left out while no source is current.
    o.qualityLabel =
        qualityActionLabel(q.autoOffered() && q.automatic(), current() ? current()->resolution() : std::nullopt);
  }
  // Needs both a series and a panel to open, since the wrapped handler would otherwise do nothing
  // when pressed.
  if (_series && _panelCalls.episodes) o.onEpisodes = panel(_panelCalls.episodes);
  if (_parts->episodes.hasNext()) o.onNextEpisode = [this] { base::spawn(_parts->episodes.next()); };
  if (_parts->episodes.hasPrev()) o.onPrevEpisode = [this] { base::spawn(_parts->episodes.prev()); };
  return o;
}

// A local run has its own label, and anything else outside a series has none. The episode index
// starts at zero, so index 4 in season 2 reads "S02E05", or just "E05" when the season is not
// known.
std::optional<std::string> PlayerScreenState::pipLabel() const {
  if (_parts->episodes.localRun()) return _parts->localEpisodeLabel();
  if (!_series) return std::nullopt;
  // Pads to two digits without cutting longer numbers: 5 gives "05" and 112 stays "112".
  auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string label = "E" + two(static_cast<std::int64_t>(_parts->episodes.index()) + 1);
  std::optional<SeasonVariant> variant;
  const std::optional<std::string>& key = _parts->episodes.seasonKey();
  // The season is looked up only when the series has a catalogue and a season key is set;
  // otherwise the label keeps the episode alone.
  if (_series->catalogue && key) variant = _series->catalogue->variant(*key);
  if (variant && variant->season) label = "S" + two(*variant->season) + label;
  return label;
}

ui::Ref PlayerScreenState::pipControls() {
  PipControlsOptions o{.player = _player.get(),
                       .onClose =
                           [this] {
                             // The small window is left before the player closes, and the wait
                             // between the two can outlive the screen, hence the alive check.
                             base::spawn(base::launch([this, a = alive()]() -> base::Task<> {
                               co_await exitPip();
                               if (a) closePlayer();
                             }));
                           },
                       .onExpand = [this] { base::spawn(exitPip()); },
                       .label = pipLabel()};
  if (_parts->episodes.hasPrev()) o.onPrevEpisode = [this] { base::spawn(_parts->episodes.prev()); };
  if (_parts->episodes.hasNext()) o.onNextEpisode = [this] { base::spawn(_parts->episodes.next()); };
  return ui::Keyed("player-pip-layer", ui::PositionedFill(PipControlsView(std::move(o))));
}

// While playback waits: the buffer readout of a streamed file, and the
// notices of a lost connection and of the end of a partial download.
void PlayerScreenState::addWaitLayers(ui::Refs& layers) {
  // The standby picture hides the main player reopening behind it, so that player's buffering is
  // not shown meanwhile.
  const bool standby = _parts->standbyPicture() != nullptr;
  // Not while the first start is pending: the opening face alone shows then.
  if (_opened && !isLocal() && !standby && current()) {
    // The readout's callbacks hold this raw pointer and not the screen, so they may run only while
    // the player exists.
    platform::video::Player* p = _player.get();
    // Keyed by the file, so that a change of source starts a new readout instead of continuing the
    // old one's state.
    layers.push_back(ui::Positioned(
        {.left = 16, .top = 66, .right = 16},
        ui::make<BufferHud>(BufferHudOptions{.buffering = &p->stream.buffering,
                                             .bufferingNow = p->state().buffering,
                                             .connecting = !_opened,
                                             .compact = _chromeShown,
                                             .sizeBytes = current()->sizeBytes,
                                             .snapshot =
                                                 [p] {
                                                   const platform::video::PlayerState& s = p->state();
                                                   return BufferSnapshot{s.position, s.buffer, s.duration, s.playing};
                                                 },
                                             .speed = [p] { return cacheSpeed(*p); }},
                            ui::Key("player-buffer-" + current()->fileKey()))));
  }
  PlaybackConnection& c = conn();
  ui::Ref notice = nullptr;
  // A connection notice takes precedence over the one for a partial download, and at most one of
  // them shows.
  if (c.offline() || c.lostNotice()) {
    notice = ConnectionNotice(c.offline());
  } else if (_parts->local.waiting()) {
    notice = PartialEdgeNotice();
  }
  if (notice) layers.push_back(ui::Positioned({.left = 24, .right = 24, .bottom = 108}, ui::Center(notice)));
}

// Over the picture: the skip pill or the next-episode pill, the notice after
// an automatic skip, and the next-episode countdown.
std::optional<SkipIntroButtonOptions> PlayerScreenState::skipPill() {
  // Decides for both the drawn pill and the Return key, so the key presses exactly what is on
  // screen. The countdown suppresses both pills, and the intro pill goes before the next-episode
  // one.
  const SkipMarkers& skips = _parts->skips;
  if (skips.nextOffered()) return std::nullopt;
  if (skips.introOffered())
    return SkipIntroButtonOptions{.label = "Skip Intro", .onPressed = [this] { _parts->skips.skipIntroNow(); }};
  if (!skips.nextButtonOffered()) return std::nullopt;
  return SkipIntroButtonOptions{.label = tr("Next Episode"), .onPressed = [this] {
                                  // Noted before the step is started, so the episode code already
                                  // knows of it when next() runs.
                                  _parts->episodes.noteSteppingNext();
                                  base::spawn(_parts->episodes.next());
                                }};
}

// Pill, notice and countdown share the lower part of the picture. The countdown excludes the other
// two, while a pill on the right and a notice on the left can show together.
void PlayerScreenState::addSkipLayers(ui::Refs& layers) {
  SkipMarkers& skips = _parts->skips;
  const bool prompt = skips.nextOffered();
  if (std::optional<SkipIntroButtonOptions> pill = skipPill()) {
    layers.push_back(ui::Positioned({.right = 24, .bottom = 108}, SkipIntroButton(std::move(*pill))));
  }
  if (skips.skipNotice() && !prompt) {
    const auto& n = *skips.skipNotice();
    layers.push_back(ui::Positioned({.left = 24, .bottom = 108},
                                    bl::SkipNotice({.message = n.message, .actionLabel = n.action, .onAction = [this] {
                                                      _parts->skips.undoSkip();
                                                    }})));
  }
  if (prompt) {
    // At the credits, cancelling means staying to watch them, so the button says so; the action is
    // the same either way.
    const bool atFinish = skips.creditsOffered();
    layers.push_back(
        ui::Positioned({.left = 24, .right = 24, .bottom = 24},
                       ui::Center(AutoNextPrompt({.onPlay =
                                                      [this] {
                                                        // Asleep at the end of the item: stop here instead of going on.
                                                        if (_sleep && _sleep->choice == SleepTimerChoice::endOfItem) {
                                                          // Returns before the step is noted or started, so
                                                          // the next episode does not begin.
                                                          sleepFired();
                                                          return;
                                                        }
                                                        _parts->episodes.noteSteppingNext();
                                                        base::spawn(_parts->episodes.next());
                                                      },
                                                  .onCancel = [this] { _parts->skips.cancelAutoNext(); },
                                                  .seconds = 3,
                                                  .cancelLabel = atFinish ? tr("Watch credits") : tr("Cancel")}))));
  }
}

// Layers are stacked in the order they are added, later ones on top. An error replaces picture and
// opening face alike, and a standby picture counts as something to show even while the main player
// is not open.
ui::Ref PlayerScreenState::build(ui::Context& cx) {
  const ui::Size window = ui::MediaQuery::of(cx).size;
  const bool standby = _parts->standbyPicture() != nullptr;
  const bool controlsAllowed = (_opened || standby) && !_error && !_pip;
  // When the controls come back, after an opening or the small window for instance, they count as
  // shown at once. The caption padding below then already makes room for them in this same build.
  // It is set directly, without setState, because the build is under way.
  if (controlsAllowed && !_controlsWereShown) _chromeShown = true;
  _controlsWereShown = controlsAllowed;

  ui::Refs layers{ui::PositionedFill(ui::ColoredBox(kBlack))};
  // Tested first, so an error shows even when a picture is still available.
  if (_error) {
    layers.push_back(errorFace(
        *_error, _errorOffline, [this] { return retryStart(); }, [this] { closePlayer(); }));
  } else if (!_opened && !standby) {
    layers.push_back(openingFace());
  } else {
    layers.push_back(ui::PositionedFill(picture(window)));
    // libmpv's own drawing is switched off by the "sub-visibility" setting in tuningProperties(),
    // so the current line is taken from the player's state and drawn here.
    if (_parts->tracks.captionsOn()) {
      layers.push_back(ui::PositionedFill(captionLayer(_player->state().subtitle, _subStyle,
                                                       captionPadding(_subStyle, _panelCover, _chromeShown, 0, 0))));
    }
  }
  // Keyed: the layers under it come and go (captions), and the controls keep their state through that.
  if (controlsAllowed) {
    layers.push_back(
        ui::Keyed("player-controls-layer", ui::PositionedFill(PlayerControlsView(controlsOptions(window)))));
  }
  // This also runs under the opening face, so a lost connection can be reported before the source
  // opens; the buffer readout checks for itself that it has.
  if (!_error && !_pip) {
    addWaitLayers(layers);
    addSkipLayers(layers);
  }
  // Added last, to lie above everything else in the small window.
  if (_pip) layers.push_back(pipControls());
  ui::Ref page = ui::Keyed(ui::Key("player-screen"), ui::Stack(std::move(layers)));
  page = ui::LifecycleListener({.onChange = [this](ui::AppLifecycle state) { onLifecycle(state); }}, page);
  // Locked controls let only Escape through to the keys.
  page = ui::Focus({.node = &_keys,
                    .autofocus = true,
                    .onKey =
                        [this](const ui::KeyEvent& e) {
                          // Calling the key handled stops it here, before it reaches the shortcuts
                          // wrapped around this node.
                          if (_link.locked() && e.key != "Escape") return ui::KeyResult::handled;
                          // Return presses the skip pill that shows, as the pill asks for the keys.
                          if (e.down && (e.key == "Return" || e.key == "KP_Enter")) {
                            if (std::optional<SkipIntroButtonOptions> pill = skipPill()) {
                              // The handler captures the screen and not the pill, so work it
                              // spawns does not depend on this local.
                              pill->onPressed();
                              return ui::KeyResult::handled;
                            }
                          }
                          // Leaves the key to the outer shortcuts, including Return when no pill
                          // shows.
                          return ui::KeyResult::ignored;
                        }},
                   ui::make<NoTactileFocus>(page));
  // The shortcuts must wrap the focus node from outside, so that the node sees each key first and
  // can hold it back while the controls are locked.
  return ui::Shortcuts(desktopPlayerShortcuts(), ui::Actions(desktopPlayerActions(desktopCallbacks()), page),
                       "player-shortcuts");
}

}  // namespace bl
