#pragma once
// The state of one full player screen. Its members are split by concern over
// the files of this folder (opening, session, errors, tracks, progress, local
// files, view). Its own parts (the recovery ladder, the quality switch, the
// skip markers, the library subtitles, ...) live in ScreenParts, which lends
// them this state.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "core/api/stream_api.h"
#include "core/mac_window.h"
#include "features/amharic/data/am_stats.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/controls/player_controls.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/playback_connection.h"
#include "features/player/data/playback_monitors.h"
#include "features/player/data/player_prefs.h"
#include "features/player/data/stream_option.h"
#include "features/player/player_control.h"
#include "features/player/screen/added_subtitles.h"
#include "features/player/screen/episode_titles.h"
#include "features/player/screen/false_end_watch.h"
#include "features/player/screen/player_screen.h"
#include "features/player/screen/screen_commands.h"
#include "features/player/screen/progress_recorder.h"
#include "features/player/screen/video_fit.h"
#include "features/player/widgets/skip_overlays.h"
#include "features/player/widgets/speed_dial.h"
#include "platform/video/player.h"
#include "platform/video/video_output.h"
#include "ui/focus/focus.h"
#include "ui/image/pixel_buffer.h"
#include "ui/lifecycle.h"

namespace bl {

// A connection failure's text (not translated).
inline constexpr const char* kUnreachableText = "Could not reach the server. Check the connection and try again.";

// The caption look: size, background opacity, lift above the bottom, colour.
struct CaptionStyle {
  double size = 34;
  double backgroundOpacity = 0.7;
  double lift = 0;
  std::uint32_t color = 0xffffffff;
};

class ScreenParts;
struct SubtitleStyle;
struct TrackPick;
enum class TracksSection;

// The screen's video output over a player (the engine's when one is registered).
std::unique_ptr<platform::video::VideoOutput> makeScreenOutput(platform::video::Player& player, bool softwareRender,
                                                               ui::PixelBufferRef frames);

class PlayerScreenState : public ui::State<PlayerScreen>, public PlayerControl {
 public:
  PlayerScreenState();
  ~PlayerScreenState() override;

  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  // ---- what the helpers read
  platform::video::Player& player() { return *_player; }
  platform::video::VideoOutput& output() { return *_output; }
  const PlayerScreenConfig& config() const { return view().config; }
  bool playerShut() const { return _closedForApp || !mounted(); }
  const StreamOption* current() const;
  bool isLocal() const { return config().localPath.has_value(); }
  std::optional<std::string> localPath() const;
  const StreamEpisode* episode() const;
  base::AliveGuard alive() const { return _alive.guard(); }
  ScreenParts& parts() { return *_parts; }

  // ---- what the view shows
  // The picture's pixels as the video output renders them.
  ui::PixelBufferRef frames() const { return _frames; }
  bool chromeShown() const { return _chromeShown; }
  bool fullscreen() const { return _fullscreen; }
  bool captionsOn() const;
  // Captions kept clear of a panel over the picture: the share of the height it covers.
  std::optional<double> panelCover() const { return _panelCover; }
  int panelsOpen() const { return _panelsOpen; }
  std::optional<SleepTimerChoice> sleepChoice() const;
  // The audio language in force, and whether the viewer picked it.
  const std::string& audioLanguage() const;
  bool audioPickedByViewer() const;

  // ---- the control face (screen_control.cc; setRate in screen_panels.cc)
  std::int64_t position() const override;
  std::int64_t duration() const override;
  bool playing() const override;
  double rate() const override;
  PlayingItem item() const override;
  base::Task<bool> seek(std::int64_t positionMs) override;
  base::Task<> pause() override;
  base::Task<> play() override;
  base::Task<> setRate(double rate) override;

  // ---- opening (screen_open.cc)
  base::Task<> start();
  base::Task<> startStream();
  base::Task<> startLocal();
  void showClaimFailure(std::exception_ptr error);
  std::vector<StreamOption> episodeOptions() const;
  base::Task<> loadVariants();
  base::Task<> handoff();
  base::Task<> videoOutputReady();
  void armResumeFallback(std::int64_t targetMs);
  void setError(std::string text, bool offline);

  // ---- the hand-over to another option's session (screen_session.cc)
  base::Task<> handOver(std::size_t index, StreamOption option, StreamSession session,
                        std::optional<std::int64_t> atMs);
  base::Task<> switchQualityTo(const StreamOption& option);

  // ---- errors and relaunch (screen_errors.cc)
  void noteMpvError(const std::string& text);
  base::Task<> errorVerdict();
  void onDeadEnd();
  void resetStallGuard();
  PlayerRelaunch relaunchFrom(std::optional<std::int64_t> atMs, bool softwareDecode, bool otherEngine = false,
                              bool otherApp = false, bool hung = false);
  void relaunchWith(std::optional<std::int64_t> atMs, bool softwareDecode = false, bool otherEngine = false,
                    bool otherApp = false, bool hung = false);
  bool routeLeaving();
  base::Task<> togglePlayPause();
  void closePlayer();
  base::Task<> retryStart();
  PlaybackConnection& conn();

  // ---- progress and episodes (screen_progress.cc)
  // The playing item as continue watching keeps it (the recorder's host).
  ProgressItem progressItem() const;
  // The edition's play and viewing beats, at each progress tick.
  void amCount();
  void watchTick(std::int64_t positionMs);
  // A seek that landed on a false end: the stream opened again at the seek's target.
  base::Task<> recoverWithoutCache();
  // A step leaves the playing item; the new item's file opened.
  void leaveItem();
  void fileOpened();
  void onCompleted(bool completed);
  bool localSeries() const;
  std::optional<LocalProgress> localProgress() const;

  // ---- the playing handler and app closing (player_screen.cc)
  void onPlaying(bool playing);
  void prefetchEpisodeMeta();
  // The episode's titles for the heading (episode_heading.cc).
  std::optional<SeasonEpisode> playingCoords() const;
  base::Task<> loadEpisodeMeta();
  std::optional<EpisodeMeta> playingEpisodeMeta() const;
  void onAppClosing();
  // Back to the front: a link about to lapse is renewed at once; leaving it records the position.
  void onLifecycle(ui::AppLifecycle state);

  // ---- commands, desktop window and controls (screen_commands.cc, screen_view.cc)
  void onWindowCommand(const std::string& command);
  void seekFromKey(int seconds);
  void seekToFraction(double fraction);
  base::Task<> commitKeySeek();
  void cycleAudio();
  void cycleSubtitle();
  base::Task<> setFullscreen(bool on);
  void toggleFullscreen();
  base::Task<> enterPip();
  base::Task<> exitPip();
  void onChromeChanged(bool shown);
  // The sleep timer: a choice with a duration fires after it; none turns it off.
  void armSleep(std::optional<SleepTimerChoice> choice);
  void sleepFired();
  DesktopPlayerCallbacks desktopCallbacks();
  std::string heading() const;
  base::Task<std::optional<base::Json>> showPanel(PlayerPanelRequest request);
  base::Task<> pickSpeed();
  void holdSpeed(bool held);
  base::Task<> showShortcuts();
  base::Task<> showDetails();
  ui::Ref picture(ui::Size window);
  PlayerControlsOptions controlsOptions(ui::Size window);
  void addSkipLayers(ui::Refs& layers);
  // The skip pill that shows: Skip Intro or Next Episode.
  std::optional<SkipIntroButtonOptions> skipPill();
  void addWaitLayers(ui::Refs& layers);
  std::optional<std::string> pipLabel() const;
  ui::Ref pipControls();
  VideoFit fit() const { return _chosenFit.value_or(VideoFit::best); }

  // ---- the panels the controls open, joined to the screen (screen_panel_calls.cc)
  // Counts a panel or page as open over the picture while it lives, also when its step fails.
  class OverPicture {
   public:
    explicit OverPicture(PlayerScreenState& s) : _open(s._panelsOpen), _alive(s.alive()) { ++_open; }
    ~OverPicture() {
      if (_alive) --_open;
    }
    OverPicture(const OverPicture&) = delete;
    OverPicture& operator=(const OverPicture&) = delete;

   private:
    int& _open;
    base::AliveGuard _alive;
  };
  void joinPanels();
  base::Task<std::optional<base::Json>> presentPanel(PlayerPanelRequest request);
  base::Task<> pickTracks(TracksSection section);
  // A failed selection fails the pick and skips its later steps.
  base::Task<> applyTrackPick(TrackPick pick);
  base::Task<> pickAudioLanguage(AudioChoice choice);
  std::vector<AudioChoice> audioChoicesNow() const;
  std::optional<std::string> audioLanguageInForce() const;
  void setSubStyle(const SubtitleStyle& style);
  base::Task<> pickSleepTimer();
  base::Task<> pickEpisode();

 private:
  // The adapter that lends the parts this state.
  friend class ScreenParts;

  // ================= state (initial values as a new screen has them)
  // engine
  std::unique_ptr<platform::video::Player> _player;
  std::unique_ptr<platform::video::VideoOutput> _output;
  ui::PixelBufferRef _frames;
  bool _softwareRender = false;
  bool _softwareDecode = false;
  // identity (replaced by a hand-off)
  std::optional<std::int64_t> _contentId;
  std::string _title;
  std::optional<std::string> _posterUrl;
  std::optional<SeriesPlayback> _series;
  std::optional<std::string> _marker;
  bool _startOver = false;
  // options (the position in a series lives in the episode steps part)
  std::vector<StreamOption> _options;
  std::size_t _optionIndex = 0;
  // start
  std::int64_t _startAt = 0;
  std::int64_t _resumePoint = 0;
  bool _opened = false;
  bool _opening = false;
  bool _begun = false;
  bool _past5s = false;
  int _startCount = 0;
  bool _startPaused = false;  // a reconnect keeps the viewer's pause
  base::Timer _resumeFallbackTimer;
  // faces
  std::optional<std::string> _error;
  bool _errorOffline = false;
  // playback
  bool _userPaused = false;
  double _rate = 1.0;
  std::optional<double> _aspect;
  std::optional<int> _videoWidth;
  bool _handingOff = false;
  bool _firstPlaySeen = false;
  // quality
  bool _adaptive = false;
  // health
  PlayedReach _reach;
  base::Timer _progressTimer;
  AmPlayCount _amCount;
  bool _closedForApp = false;
  bool _relaunching = false;
  int _panelsOpen = 0;
  // libmpv errors
  base::Timer _errorTimer;
  std::string _errorText;
  bool _networkErrorSeen = false;
  bool _forbiddenSeen = false;
  bool _lapseRestarted = false;
  // subtitles (the choice itself lives in the track choice part)
  CaptionStyle _subStyle;
  bool _warmedThisOpen = false;
  EpisodeTitles _episodeTitles;
  std::optional<double> _panelCover;
  bool _chromeShown = true;
  // audio (the choice itself lives in the track choice part)
  bool _tracksSetUp = false;
  std::string _audioChoicesKey;
  FalseEndWatch _falseEnd;
  std::optional<ArmedSleepTimer> _sleep;
  base::Timer _sleepTimer;
  // markers: the service's file that matches the playing local file, and the lookup that finds it
  std::optional<FileRef> _localFile;
  std::shared_ptr<base::Event> _markersLoad;
  // the recovery ladder, quality switch and skip markers
  std::unique_ptr<ScreenParts> _parts;
  // window and keys
  bool _pip = false;
  bool _fullscreen = false;
  ui::FocusNode _keys;
  std::function<void()> _releaseKeys;
  MacWindow::WillCloseListener _flushProgress;

  DesktopControlsLink _link;
  PlayerPanelCalls _panelCalls;
  std::optional<std::int64_t> _pendingKeySeek;
  base::Timer _keySeekTimer;
  bool _nativeFullscreen = false;
  std::optional<VideoFit> _chosenFit;
  bool _controlsWereShown = false;
  std::optional<SpeedHold> _speedHold;

  void _listenToPlayer();
  void _listenForFace();
  void _unlisten();
  std::vector<base::Subscription> _subs;
  base::Timer _startTimer;
  base::Subscription _closingSub;
  base::AliveFlag _alive;
};

}  // namespace bl
