// The view of the stream player screen: the picture fitted (a measured
// letterbox cut away first), the captions, the controls over the engine, and
// the overlays: opening ring, free-episode badge, skip buttons and notice,
// connection notice, auto-next prompt, and the picture-in-picture controls.
#include "core/api/premium_stream_api.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/player/controls/pip_controls.h"
#include "features/player/controls/player_controls.h"
#include "features/player/data/episode_meta.h"
#include "features/player/stream/stream_player_state.h"
#include "features/player/widgets/auto_next_prompt.h"
#include "features/player/widgets/connection_notice.h"
#include "features/player/widgets/loading_ring.h"
#include "features/player/widgets/skip_overlays.h"
#include "ui/decoration.h"
#include "ui/focus/shortcuts.h"
#include "ui/layout.h"
#include "ui/lifecycle.h"
#include "ui/media.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

// Turns the screen's state into its widget tree. The build method wraps the film in lifecycle,
// back, focus and shortcut handling, withPartyPanel sets it beside or above a party panel, and
// filmView stacks the picture, captions, controls and overlays. Input comes back through callbacks
// that change fields under setState, call the engine, or leave with an exit reason such as "back"
// or "next". The film is laid out by the nearest MediaQuery, which the panel narrows, so code that
// needs the whole window has to read the screen's own context instead.
constexpr ui::Color kBlack(0xff000000);
constexpr ui::Color kWhite(0xffffffff);

// An area without height has no aspect; returning nothing avoids a division by zero and leaves the
// choice to the fit functions.
std::optional<double> aspectOf(ui::Size area) {
  return area.height > 0 ? std::optional<double>(area.width / area.height) : std::nullopt;
}

ui::Ref openingFace() {
  return ui::Center(ui::Column({.mainAxisSize = ui::MainAxisSize::min},
                               {LoadingRing({.size = 80, .label = tr("Opening video")}), ui::Gap(14),
                                ui::Text(tr("Opening video"), {.style = {.size = 15, .color = kWhite}})}));
}

// Placed 10 below the top bar, and it lets pointer events through so that it never blocks the
// picture or controls under it.
ui::Ref freeEpisodeBadge(const AppColors& c, double topPadding) {
  return ui::Positioned(
      {.left = 0, .top = topPadding + PlayerControlMetrics::kTopBarHeight + 10, .right = 0},
      ui::IgnorePointer(ui::Center(
          ui::Box({.padding = ui::Insets::symmetric(14, 6), .decoration = {.color = c.ring, .radius = ui::Radius(999)}},
                  ui::Text(tr("Free first episode"), {.style = {.size = 13, .weight = 800, .color = kBlack}})))));
}

}  // namespace

// Names a quality by width, because wide films have fewer lines than their class suggests. A
// 1920×800 track has 800 × 16 / 9 = 1422, which alone would read "900p", but its real width of
// 1920 gives "1080p". Without a matching track the 16:9 width stands: 480 gives 853 and so "480p".
// When several tracks share a height, the widest decides.
std::string streamQualityName(std::int64_t height, const std::vector<NativeTrack>& videos) {
  // Multiplying first keeps the integer division from losing more than the final fraction.
  std::int64_t w = height * 16 / 9;
  for (const NativeTrack& t : videos) {
    if (t.height == height) w = std::max(w, t.width);
  }
  if (w >= 3400) return "2160p";
  if (w >= 2400) return "1440p";
  if (w >= 1700) return "1080p";
  if (w >= 1400) return "900p";
  if (w >= 1100) return "720p";
  if (w >= 880) return "540p";
  if (w >= 750) return "480p";
  if (w >= 560) return "360p";
  return "240p";
}

std::string StreamPlayerScreenState::qualityName(std::int64_t height) const {
  return streamQualityName(height, _video ? _video->tracks.videos : std::vector<NativeTrack>{});
}

// Nothing is returned without a video or for a stream that is not HLS. A _qualityHeight of 0
// stands for the automatic choice, which also names the height now playing once the engine has
// told one: "Auto · 1080p", and plain "Auto" until then.
std::optional<std::string> StreamPlayerScreenState::qualityLabel() const {
  if (!_video || !args().hls) return std::nullopt;
  if (_qualityHeight != 0) return qualityName(_qualityHeight);
  if (_video->height > 0) return trf("Auto · {0}", {qualityName(_video->height)});
  return tr("Auto");
}

// The measurement comes from the thumbnails, so without them activeFor gets null and has only the
// aspect to go by.
ActiveArea StreamPlayerScreenState::measured() const {
  return activeFor(_thumbs ? _thumbs->measured() : nullptr, _aspect);
}

// A fit chosen by the viewer wins over the default, which depends on the area and can therefore
// change as the window is resized.
VideoFit StreamPlayerScreenState::fit(ui::Size area) const {
  if (_fitChoice) return *_fitChoice;
  return defaultVideoFit(phoneFraming(area), aspectOf(area), _aspect, measured());
}

// A fit that forces its own aspect applies to the whole frame, so the measured bars are cut away
// only for the other fits.
ActiveArea StreamPlayerScreenState::cropTo(ui::Size area) const {
  return videoFitAspect(fit(area)) ? ActiveArea{} : measured();
}

// Must be called with a video present, since it reads the texture id. The aspect is the fit's own,
// else the video's, else 16:9 until a size is known. For a 16:9 video whose active part is the
// full width and 0.75 of the height, the cropped aspect is 1.78 / 0.75 = 2.37, and the box shrinks
// from 1778×1000 to 1778×750 before it is fitted.
ui::Ref StreamPlayerScreenState::picture(ui::Size area) {
  const VideoFit f = fit(area);
  const double a = videoFitAspect(f).value_or(_aspect.value_or(16.0 / 9.0));
  const ActiveArea crop = cropTo(area);
  const std::optional<double> cropped =
      _aspect ? std::optional<double>(*_aspect * crop.width / crop.height) : std::nullopt;
  // The host draws the engine's texture into this box; here it stands black.
  ui::Ref frame = ui::Keyed("stream-texture-" + std::to_string(_video->textureId),
                            ui::Sized({.width = a * 1000, .height = 1000}, ui::ColoredBox(kBlack)));
  ui::Ref shown = frame;
  // The margin of 0.001 keeps rounding in the measurement from adding a needless clip.
  // BoxFit::none leaves the frame at its own size, so the smaller box cuts the bars off instead of
  // shrinking the picture.
  if (crop.width < 0.999 || crop.height < 0.999) {
    shown = ui::Sized({.width = a * 1000 * crop.width, .height = 1000 * crop.height},
                      ui::ClipRect(ui::FittedBox({.fit = ui::BoxFit::none}, frame)));
  }
  // Some fits fill the area and overflow it on one side, so the outer clip keeps the picture
  // within its layer.
  return ui::Keyed("picture", ui::PositionedFill(
                                  ui::ClipRect(ui::FittedBox({.fit = boxFitFor(f, aspectOf(area), cropped)}, shown))));
}

// A known place wins: season 1, episode 2 gives "S01E02". With only a series, the zero-based index
// is raised by one, so index 0 gives "E01". Anything else has no tag.
std::optional<std::string> StreamPlayerScreenState::episodeTag() const {
  auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  if (const std::optional<SeasonEpisode>& p = args().place) return "S" + two(p->season) + "E" + two(p->episode);
  if (args().series) return "E" + two(static_cast<std::int64_t>(args().series->index) + 1);
  return std::nullopt;
}

// Grows as details are known: the title, then the episode label, then the name once _episodeName
// is set, as in "Show · S01E02 · The Return".
std::string StreamPlayerScreenState::heading() const {
  std::string out = args().title;
  if (args().episodeLabel) out += " · " + displayEpisodeLabel(*args().episodeLabel);
  if (_episodeName) out += " · " + *_episodeName;
  return out;
}

// Steps on from the fit in use, even if that is the default, so the first press already changes
// what is seen. From then on the choice is fixed and the default no longer follows the window.
void StreamPlayerScreenState::cycleFit(ui::Size area) {
  const VideoFit now = fit(area);
  setState([&] { _fitChoice = phoneFraming(area) ? nextPhoneFit(now) : nextVideoFit(now); });
}

// The flag is set before the window is asked, so keys and controls see the new value at once.
// Asking for the present state does nothing.
void StreamPlayerScreenState::setFullscreen(bool on) {
  if (on == _fullscreen || !mounted()) return;
  setState([&] { _fullscreen = on; });
  // The task captures only the flag, not the screen, so it may finish after the screen is gone. A
  // failed switch is swallowed here and does not reach the caller.
  base::spawn(base::launch([on]() -> base::Task<> {
    try {
      auto switching = MacWindow::setFullscreen(on);
      co_await switching;
    } catch (...) {
    }
  }));
}

// Clears the full-screen flag first, as the small window is not full screen. It does not set
// _inPip; the view changes only when that field does.
void StreamPlayerScreenState::enterPip() {
  if (mounted()) setState([&] { _fullscreen = false; });
  base::spawn(base::launch([]() -> base::Task<> {
    try {
      auto entering = MacWindow::enterPip();
      co_await entering;
    } catch (...) {
    }
  }));
}

// Shared by the control bar and the picture-in-picture controls. The press is reported before the
// engine is told to toggle, so the report is made from the state the viewer acted on.
void StreamPlayerScreenState::viewerPlayPause() {
  if (!_video) return;
  reportPlayPause();
  engineCall(_video->playOrPause());
}

// Built anew with each filmView. The result holds this, the raw video pointer and the addresses of
// _controlsLink and _locked, so it must not outlive the state or the video.
PlayerControlsOptions StreamPlayerScreenState::controlsOptions(ui::Size area) {
  const VideoFit f = fit(area);
  const std::optional<std::string> detail = detailFor(f, boxFitFor(f, aspectOf(area), _aspect));
  PlayerControlsOptions o{
      .markers = _markers,
      .title = heading(),
      .onBack =
          [this] {
            // Back closes an open party drawer first and leaves only when there was none to close.
            if (!closePartyDrawer()) leave(exitWith("back"));
          },
      .onPlayPause = [this] { viewerPlayPause(); },
      .qualityLabel = qualityLabel(),
      .onQuality = [this] { base::spawn(pickQuality()); },
      .onSubtitles = [this] { base::spawn(pickSubtitles()); },
      .onAudio = [this] { base::spawn(pickAudio()); },
      .onSpeed = [this] { base::spawn(pickSpeed()); },
      .fitLabel = _fitChoice ? tr(videoFitLabel(*_fitChoice)) : "",
      .onFit = [this, area] { cycleFit(area); },
      .fitDetail = detail ? std::optional(tr(*detail)) : std::nullopt,
      .onSeeked = [this](std::int64_t at) { readerSeeked(at); },
      .onPip = [this] { enterPip(); },
      .onChromeChanged =
          [this](bool shown) {
            // The controls may report a change while the screen is being taken down, when setState
            // is no longer allowed.
            if (mounted()) setState([&] { _controlsShown = shown; });
          },
      .rate = _holdFast ? 2 : _rate,
      .onToggleFullscreen = [this] { setFullscreen(!_fullscreen); },
      .isFullscreen = [this] { return _fullscreen; },
      .onShortcuts = [this] { base::spawn(showShortcuts()); },
      .link = &_controlsLink,
      .hideWhenSmall = true,
      .onSleepTimer = [this] { base::spawn(pickSleepTimer()); },
      .sleepTimer = _sleep,
      .video = _video.get(),
      .lock = &_locked,
  };
  // The handlers from here on are set only where they apply; an unset one marks the action as not
  // offered. Guests of a party get no way to change the episode.
  if (args().contentId) o.onDetails = [this] { base::spawn(showDetails()); };
  const bool guest = partyGuest();
  if (args().series && !guest) o.onEpisodes = [this] { base::spawn(pickEpisode()); };
  if (hasNext() && !guest) o.onNextEpisode = [this] { leave(exitWith("next")); };
  if (hasPrev() && !guest) o.onPrevEpisode = [this] { leave(exitWith("prev")); };
  // Captures the thumbnails themselves rather than the screen, so the preview does not depend on a
  // later change of _thumbs.
  if (_thumbs) o.thumbnailFor = [thumbs = _thumbs](std::int64_t at) { return thumbs->previewFor(at); };
  if (tvOffered()) o.onPlayOnTv = [this] { base::spawn(playOnTv()); };
  // Not offered in a joined party, where one viewer's doubled speed would part them from the
  // others.
  if (!partyJoined()) o.onHoldSpeed = [this](bool held) { holdSpeed(held); };
  return o;
}

void StreamPlayerScreenState::holdSpeed(bool held) {
  if (mounted()) setState([&] { _holdFast = held; });
  if (_video) engineCall(_video->setRate(held ? 2 : _rate));
}

ui::Ref StreamPlayerScreenState::pipControls() {
  PipControlsOptions o{.onPlayPause = [this] { viewerPlayPause(); },
                       .onClose =
                           [this] {
                             // Picture-in-picture has to end before the screen leaves. The screen
                             // may go away during that wait, so the guard is checked before this
                             // is used again.
                             base::spawn(base::launch([this, a = _alive.guard()]() -> base::Task<> {
                               auto leavingPip = exitPip();
                               co_await leavingPip;
                               if (a) leave(exitWith("back"));
                             }));
                           },
                       .onExpand = [this] { base::spawn(exitPip()); },
                       .label = episodeTag(),
                       .native = _video.get()};
  if (hasPrev() && !partyGuest()) o.onPrevEpisode = [this] { leave(exitWith("prev")); };
  if (hasNext() && !partyGuest()) o.onNextEpisode = [this] { leave(exitWith("next")); };
  return ui::Keyed("pip-panel", ui::PositionedFill(ui::make<PipControls>(std::move(o))));
}

// The skip buttons, the notice after an automatic skip, the connection notice and the prompt.
void StreamPlayerScreenState::addOverlays(ui::Refs& layers, ui::Size area) {
  const bool strip = PlayerControlMetrics::strip(area);
  // Small strip windows place the skip items 66 from the top, larger ones 108 from the bottom. The
  // side is given by the caller.
  auto skipPlace = [strip](ui::PositionedOptions o) {
    if (strip) {
      o.top = 66;
    } else {
      o.bottom = 108;
    }
    return o;
  };
  // Both skip buttons use the same right-hand corner, so at most one is shown and the intro wins.
  // The auto-next prompt replaces either, and a party guest is never offered the next episode.
  if (!_inPip && !_autoNext && _showSkipIntro) {
    layers.push_back(
        ui::Keyed("skip-intro",
                  ui::Positioned(skipPlace({.right = 24}),
                                 SkipIntroButton({.label = "Skip Intro", .onPressed = [this] { skipIntroNow(); }}))));
  } else if (!_inPip && !_autoNext && _showNextEpisode && !partyGuest()) {
    layers.push_back(ui::Keyed(
        "next-episode",
        ui::Positioned(skipPlace({.right = 24}), SkipIntroButton({.label = tr("Next Episode"),
                                                                  .onPressed = [this] { leave(exitWith("next")); }}))));
  }
  // In a strip the notice sits 12 from the bottom, so it gives way while the controls are shown.
  // In larger windows it stays above them at 108.
  if (_conn && (_conn->offline() || _conn->lostNotice()) && !_inPip && (!strip || !_controlsShown)) {
    layers.push_back(ui::Keyed("connection", ui::Positioned({.left = 24, .right = 24, .bottom = strip ? 12.0 : 108.0},
                                                            ui::Center(ConnectionNotice(_conn->offline())))));
  }
  // Stands on the left, so it can be shown together with a skip button on the right.
  if (_skipNotice && !_autoNext && !_inPip) {
    layers.push_back(ui::Keyed(
        "skip-notice", ui::Positioned(skipPlace({.left = 24}), SkipNotice({.message = _skipNotice->message,
                                                                           .actionLabel = _skipNotice->action,
                                                                           .onAction = [this] { undoSkip(); }}))));
  }
  if (_autoNext) {
    ui::Ref prompt = AutoNextPrompt({.onPlay =
                                         [this] {
                                           // The prompt is taken down before acting, as the sleep
                                           // branch stays on this screen and would otherwise keep
                                           // it up.
                                           setState([&] { _autoNext = false; });
                                           // With the end-of-item sleep choice, going on would
                                           // defeat the timer, so the timer fires here instead of
                                           // opening the next episode.
                                           if (_sleep && _sleep->choice == SleepTimerChoice::endOfItem) {
                                             sleepFired();
                                           } else {
                                             leave(exitWith("next"));
                                           }
                                         },
                                     .onCancel =
                                         [this] {
                                           // At the end there are no credits left to watch, so
                                           // cancelling closes the screen. Earlier it sets
                                           // _creditsChosen and lets the film run on, which
                                           // matches the two cancel labels below.
                                           if (_atEnd) return leave(exitWith("back"));
                                           setState([&] {
                                             _creditsChosen = true;
                                             _autoNext = false;
                                           });
                                         },
                                     .seconds = 3,
                                     .cancelLabel = _atEnd ? tr("Close") : tr("Watch credits")});
    // Hidden with Offstage in picture-in-picture, unlike the overlays above, which are dropped.
    // The prompt stays in the tree and keeps its state.
    layers.push_back(ui::Keyed("auto-next", ui::Positioned({.left = 24, .right = 24, .bottom = 24},
                                                           ui::Offstage(_inPip, ui::Center(prompt)))));
  }
}

void StreamPlayerScreenState::addPartyOverlay(ui::Refs& layers, const ui::MediaData& media) {
  if (!_video || _inPip || !_party.overlay) return;
  // Asks for the layout by the window of the screen's own context, because the media passed in may
  // already be narrowed to the film beside the panel.
  const bool shown = partyPanelShown(partyPlace(ui::MediaQuery::of(context()).size).layout);
  StreamPartyOverlay at{.controlsShown = _controlsShown,
                        .locked = _locked.get(),
                        .top = media.padding.top + PlayerControlMetrics::kTopBarHeight + 8,
                        .strip = PlayerControlMetrics::strip(media.size),
                        .window = media.size,
                        .onOpenParty = [this, shown] { setState([&] { _panelOpen = !shown; }); },
                        .panelShown = shown};
  layers.push_back(ui::Keyed("party-overlay", ui::PositionedFill(_party.overlay(std::move(at)))));
}

// Later layers lie on top: captions over the picture, controls over captions, and the party
// overlay and the notices over both. The keys keep a layer's identity when a neighbour comes or
// goes.
ui::Ref StreamPlayerScreenState::filmView(ui::Context& cx) {
  const ui::MediaData& media = ui::MediaQuery::of(cx);
  const ui::Size area = media.size;
  ui::Refs layers{ui::PositionedFill(ui::ColoredBox(kBlack))};
  if (_video) {
    layers.push_back(picture(area));
  } else {
    layers.push_back(ui::Keyed("opening", openingFace()));
  }
  // Captions ignore the pointer, so a press on the text goes to what lies beneath.
  layers.push_back(ui::Keyed("captions", ui::PositionedFill(ui::IgnorePointer(captions(media)))));
  if (_video && !_inPip) {
    layers.push_back(ui::Keyed("controls", ui::PositionedFill(PlayerControlsView(controlsOptions(area)))));
  }
  if (_freeEpisode && _controlsShown && !_inPip && !_panelCover) {
    layers.push_back(ui::Keyed("free-episode", freeEpisodeBadge(AppColors::of(cx), media.padding.top)));
  }
  if (_video && _inPip) layers.push_back(pipControls());
  addPartyOverlay(layers, media);
  addOverlays(layers, area);
  return ui::Stack(std::move(layers));
}

// Without a party the film gets the whole window and the other fields keep their defaults.
StreamPartyPlace StreamPlayerScreenState::partyPlace(ui::Size window) const {
  return _party.place ? _party.place(window) : StreamPartyPlace{.film = window};
}

// An empty _panelOpen means the viewer has not chosen. Then a docked panel is shown and a drawer
// is not. A stacked panel is shown whatever was chosen.
bool StreamPlayerScreenState::partyPanelShown(StreamPanelLayout layout) const {
  // Without a panel to lay out, only what the pill asked for.
  if (!_party.dock) return _panelOpen.value_or(false);
  return layout == StreamPanelLayout::stacked || _panelOpen.value_or(layout == StreamPanelLayout::docked);
}

// Returns true only if it closed a drawer, which tells the caller that this back is used up and
// the screen must stay. Docked and stacked panels do not take a back. The mounted check comes
// before context() is read.
bool StreamPlayerScreenState::closePartyDrawer() {
  if (!_party.dock || _inPip || !mounted()) return false;
  const StreamPanelLayout layout = partyPlace(ui::MediaQuery::of(context()).size).layout;
  if (layout != StreamPanelLayout::drawer || !_panelOpen.value_or(false)) return false;
  setState([&] { _panelOpen = false; });
  return true;
}

// Returns the film untouched without a video, in picture-in-picture or without a panel. With the
// panel closed it adds only a round button to open it. Otherwise the space is divided as
// partyPlace says.
ui::Ref StreamPlayerScreenState::withPartyPanel(ui::Context& cx, ui::Ref film) {
  if (!_video || _inPip || !_party.dock) return film;
  const ui::MediaData& media = ui::MediaQuery::of(cx);
  const StreamPartyPlace place = partyPlace(media.size);
  const StreamPanelLayout layout = place.layout;
  const bool stacked = layout == StreamPanelLayout::stacked;
  const bool shown = partyPanelShown(layout);
  if (!shown) {
    const std::string label = tr("Show the party");
    ui::Ref open =
        ui::Tooltip({.message = label},
                    Tactile({.onTap = [this] { setState([&] { _panelOpen = true; }); }, .semanticLabel = label},
                            ui::Box({.width = 40,
                                     .height = 40,
                                     .decoration = {.color = kBlack.withOpacity(0.55), .shape = ui::Shape::circle},
                                     .alignment = ui::Alignment::center},
                                    AppIcon(AppIcons::chat, {.size = 20, .stroke = 2, .color = kWhite})),
                            ui::Key("party-open")));
    return ui::Stack(
        {ui::PositionedFill(film),
         ui::Positioned({.top = media.padding.top + PlayerControlMetrics::kTopBarHeight + 8, .right = 16}, open)});
  }
  const ui::Size size = place.film;
  ui::MediaData filmMedia = media;
  // The film gets a MediaQuery of its own size, so its controls, fit and strip layout follow the
  // space it really has, not the window.
  filmMedia.size = size;
  ui::Ref picture = ui::make<ui::MediaQuery>(filmMedia, film);
  std::function<void()> close;
  // A stacked panel cannot be closed, since partyPanelShown always shows it, so the dock receives
  // an empty function.
  if (!stacked) close = [this] { setState([&] { _panelOpen = false; }); };
  ui::Ref dock = ui::Keyed(ui::Key("party-dock"), _party.dock(stacked, close));
  if (stacked) {
    // Stacked, the film starts below the top padding and the dock takes all that is left under it.
    // Side by side, both have the full height.
    const double top = media.padding.top;
    return ui::Stack({ui::PositionedFill(ui::ColoredBox(kBlack)),
                      ui::Positioned({.left = 0, .top = top, .width = size.width, .height = size.height}, picture),
                      ui::Positioned({.left = 0, .top = top + size.height, .right = 0, .bottom = 0}, dock)});
  }
  return ui::Stack({ui::Positioned({.left = 0, .top = 0, .bottom = 0, .width = size.width}, picture),
                    ui::Positioned({.top = 0, .right = 0, .bottom = 0, .width = place.panelWidth}, dock)});
}

ui::Ref StreamPlayerScreenState::build(ui::Context& cx) {
  // The Builder matters: filmView must read its MediaQuery from a context below the one
  // withPartyPanel puts in. With cx it would see the whole window.
  ui::Ref film = ui::Builder([this](ui::Context& inner) { return filmView(inner); });
  ui::Ref page = ui::Keyed(ui::Key("stream-player-screen"), withPartyPanel(cx, film));
  page = ui::LifecycleListener({.onChange = [this](ui::AppLifecycle state) { onLifecycle(state); }}, page);
  // The screen refuses a plain pop: every back leaves with its exit.
  page = ui::PopGuardView({.canPop = false,
                           .onPopInvoked =
                               [this](bool didPop, const std::any&) {
                                 // A pop that did happen needs no answer. A refused one closes the
                                 // party drawer or, failing that, leaves with "back".
                                 if (!didPop && !closePartyDrawer()) leave(exitWith("back"));
                               }},
                          page);
  // Locked controls swallow every key; Escape unlocks them.
  page = ui::Focus({.node = &_keysFocus,
                    .autofocus = true,
                    .onKey =
                        [this](const ui::KeyEvent& e) {
                          // This node sits inside the Shortcuts, so an ignored key travels on to
                          // them, while a handled one stops here. That is how the lock keeps the
                          // player keys from acting, key releases included.
                          if (!_locked.get()) return ui::KeyResult::ignored;
                          if (e.down && e.key == "Escape") {
                            _locked.set(false);
                            // Shows the controls again, so the viewer can see that the lock is
                            // off.
                            _controlsLink.wake();
                          }
                          return ui::KeyResult::handled;
                        }},
                   page);
  return ui::Shortcuts(desktopPlayerShortcuts(), ui::Actions(desktopPlayerActions(desktopCallbacks()), page),
                       "stream-player-shortcuts");
}

// Keys use the same setFullscreen and showShortcuts as the control bar. Mute and volume go through
// _controlsLink, so the controls carry out the change themselves.
DesktopPlayerCallbacks StreamPlayerScreenState::desktopCallbacks() {
  return {.isFullscreen = [this] { return _fullscreen; },
          .close = [this] { closeFromKey(); },
          .cycleAudio = [this] { base::spawn(cycleAudio()); },
          .cycleSubtitle = [this] { cycleSubtitle(); },
          .exitFullscreen = [this] { setFullscreen(false); },
          .toggleFullscreen = [this] { setFullscreen(!_fullscreen); },
          .toggleMute = [this] { _controlsLink.toggleMute(); },
          .playPause = [this] { playPauseFromKey(); },
          .seekBy = [this](int seconds) { seekFromKey(seconds); },
          .seekToFraction = [this](double f) { seekToFraction(f); },
          .showHelp = [this] { base::spawn(showShortcuts()); },
          .volumeBy = [this](double step) { _controlsLink.volumeBy(step); }};
}

}  // namespace bl
