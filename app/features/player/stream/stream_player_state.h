#pragma once
// The state of one stream player screen: the engine and its events, the
// first-frame watchdog, the connection watch, progress and the watched rule,
// and the one way out (leave with an exit).

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/mac_window.h"
#include "features/amharic/data/am_stats.h"
#include "features/player/controls/desktop_input.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/playback_connection.h"
#include "features/player/data/stream_markers.h"
#include "features/player/data/stream_subtitles.h"
#include "features/player/launch/free_episode.h"
#include "features/player/player_control.h"
#include "features/player/screen/seen_tracker.h"
#include "features/player/screen/video_fit.h"
#include "features/player/sheets/caption_style.h"
#include "features/player/stream/stream_player_screen.h"
#include "features/player/stream/stream_thumbs.h"
#include "ui/focus/focus.h"
#include "ui/lifecycle.h"
#include "ui/media.h"

namespace bl {

class HlsBeat;

struct PlayerControlsOptions;

// The name of a picture height: by its width-equivalent, the larger of the
// height at 16:9 and the widest track of exactly that height ("1080p").
std::string streamQualityName(std::int64_t height, const std::vector<NativeTrack>& videos);

class StreamPlayerScreenState : public ui::State<StreamPlayerScreen>, public PlayerControl {
 public:
  StreamPlayerScreenState();
  ~StreamPlayerScreenState() override;

  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  const StreamPlayerArgs& args() const { return view().args; }

  // ---- what the view shows
  bool engineOpen() const { return bool(_video); }
  bool started() const { return _started; }
  std::optional<double> aspect() const { return _aspect; }
  bool fullscreen() const { return _fullscreen; }
  bool locked() const { return _locked.get(); }
  bool autoNext() const { return _autoNext; }
  const std::optional<StreamMarkers>& markers() const { return _markers; }
  bool cuesLoaded() const { return _cues.has_value(); }
  const std::vector<StreamSubRow>& subRows() const { return _subRows; }
  const std::optional<StreamSubRow>& subRow() const { return _subRow; }
  bool subLoading() const { return _subLoading; }
  const SubtitleStyle& captionStyle() const { return _captionStyle; }
  double subDelay() const { return _subDelay; }
  bool dialogueOnly() const { return _dialogueOnly; }
  // Captions kept clear of a panel over the picture: the share of the height it covers.
  std::optional<double> panelCover() const { return _panelCover; }

  // ---- the control face (stream_player_control.cc)
  std::int64_t position() const override;
  std::int64_t duration() const override;
  bool playing() const override;
  double rate() const override;
  PlayingItem item() const override;
  base::Task<bool> seek(std::int64_t positionMs) override;
  base::Task<> pause() override;
  base::Task<> play() override;
  base::Task<> setRate(double rate) override;
  void listenForFace(NativeVideo& engine);

  // Runs a call of the engine with the engine kept alive until it is answered.
  void engineCall(base::Task<> call);
  void engineCall(base::Task<bool> call);

  // ---- opening and the engine's events (stream_player_screen.cc)
  base::Task<> open();
  void listenToEngine(NativeVideo& engine);
  void onFirstFrame();
  void onError(const NativeError& error);
  void onSteppedDown(const NativeSteppedDown& step);
  void onPosition(std::int64_t positionMs);
  void onLoading(bool loading);
  void onTracks();
  // A free first episode plays no higher than its cap while quality is Auto.
  base::Task<> capFree();
  std::vector<std::int64_t> heights() const;

  // ---- the way out (stream_player_exit.cc)
  StreamPlayerExit exitWith(std::string reason, std::optional<std::string> error = std::nullopt);
  void leave(StreamPlayerExit exit);
  void watchFirstFrame();
  void onLifecycle(ui::AppLifecycle state);
  void flushProgress();

  // ---- keys, window commands and the sleep timer (stream_player_commands.cc)
  void onWindowCommand(const std::string& command);
  void closeFromKey();
  void playPauseFromKey();
  void seekFromKey(int seconds);
  void seekToFraction(double fraction);
  void armKeySeek();
  void readerSeeked(std::int64_t positionMs);
  base::Task<> cycleAudio();
  base::Task<> chooseAudio(NativeTrack track);
  void cycleSubtitle();
  void onPipMode(bool on);
  base::Task<> exitPip();
  void resumeSleep();
  void sleepFired();

  // ---- the view (stream_player_view.cc)
  std::string qualityName(std::int64_t height) const;
  std::optional<std::string> qualityLabel() const;
  ActiveArea measured() const;
  VideoFit fit(ui::Size area) const;
  ActiveArea cropTo(ui::Size area) const;
  ui::Ref picture(ui::Size area);
  std::optional<std::string> episodeTag() const;
  std::string heading() const;
  void cycleFit(ui::Size area);
  void setFullscreen(bool on);
  void enterPip();
  void viewerPlayPause();
  void holdSpeed(bool held);
  PlayerControlsOptions controlsOptions(ui::Size area);
  ui::Ref pipControls();
  void addOverlays(ui::Refs& layers, ui::Size area);
  // The party's overlay over the film, while a joined party plays outside picture-in-picture.
  void addPartyOverlay(ui::Refs& layers, const ui::MediaData& media);
  // The film's layers, sized by the window that cx's media reports.
  ui::Ref filmView(ui::Context& cx);
  // The film beside (or above) the party's panel while one is shown; Back closes a drawer first.
  ui::Ref withPartyPanel(ui::Context& cx, ui::Ref film);
  bool closePartyDrawer();
  // The party's panel shows in this layout: always when stacked, else as opened or closed.
  bool partyPanelShown(StreamPanelLayout layout) const;
  StreamPartyPlace partyPlace(ui::Size window) const;
  DesktopPlayerCallbacks desktopCallbacks();

  // ---- panels and sheets (stream_player_sheets.cc)
  base::Task<> pickAudio();
  base::Task<> pickSubtitles();
  base::Task<> pickQuality();
  base::Task<> useQuality(std::int64_t height);
  base::Task<> pickSpeed();
  base::Task<> pickSleepTimer();
  void armSleep(std::optional<SleepTimerChoice> choice);
  base::Task<> pickEpisode();
  base::Task<> showDetails();
  base::Task<> showShortcuts();
  // Shows a panel over the picture; answers what it closed with.
  base::Task<std::any> panel(std::function<ui::Ref(ui::Context&)> builder, double maxWidth);
  void toast(const std::string& text);

  // ---- stream subtitles and captions (stream_player_subtitles.cc)
  base::Task<> loadCaptionStyle();
  base::Task<> loadSubtitles();
  base::Task<> fetchAhead();
  void compose();
  // After the audio changed: the row in use moves to its twin for the audio heard.
  void followSubtitleRow();
  base::Task<> useSubtitle(std::optional<StreamSubRow> row, bool remember = true);
  void paintCues();
  std::int64_t captionClock() const;
  std::optional<std::string> hearing() const;
  bool hearingAmharic() const;
  const std::vector<std::string>& captionLines() const;
  void setDialogueOnly(bool on);
  void setDelay(double seconds);
  void setCaptionStyle(const SubtitleStyle& style);
  base::Task<> pickStreamSubtitles();
  ui::Ref captions(const ui::MediaData& media);
  std::optional<HlsSubsSource> subsSource() const;

  // ---- skip markers (stream_player_markers.cc)
  base::Task<> loadMarkers();
  void markerTick(std::int64_t positionMs);
  // The stream's timeline offset in ms (zero without a playback).
  std::int64_t offsetMs() const;
  void jumpFor(std::string message, std::string action, std::int64_t backTo, std::int64_t target);
  void seekTo(std::int64_t targetMs);
  // The screen's own side of a seek: the reach, the caption clock and the marker watch.
  void noteSeek(std::int64_t targetMs);
  void undoSkip();
  void skipIntroNow();
  std::optional<SeasonVariantView> seasonNeighbour(int step) const;
  bool hasPrev() const;
  // ---- the watch party and the TV (stream_player_party.cc)
  void joinParty(const std::shared_ptr<NativeVideo>& engine);
  // The edition's play and viewing beats, at each progress tick while the engine plays.
  void amCount(const NativeVideo& engine);
  void closeForParty();
  bool partyJoined() const { return bool(_party.stop); }
  bool partyGuest() const { return _party.canControl && !_party.canControl(); }
  void reportPlayPause();
  bool tvOffered() const;
  base::Task<> playOnTv();

  // ---- progress, the end and the connection (stream_player_progress.cc)
  void watchTick(std::int64_t positionMs, std::int64_t durationMs);
  base::Task<> ended();
  bool hasNext() const;
  // The episode's own title for the heading, when the guide has a meaningful one.
  base::Task<> loadEpisodeName();
  PlaybackConnection& conn();
  base::Task<> reloadStream();
  void connectionGaveUp();

 private:
  // ================= state (initial values as a new screen has them)
  std::shared_ptr<NativeVideo> _video;
  bool _started = false;
  bool _leaving = false;
  std::string _lastError = "unknown";
  bool _reloading = false;
  std::int64_t _reloadFrom = 0;
  std::unique_ptr<PlaybackConnection> _conn;
  base::Subscription _subsConn;
  std::optional<double> _aspect;
  std::int64_t _qualityHeight = 0;
  std::optional<FreePlace> _freeEpisode;
  base::Timer _progressTimer;
  AmPlayCount _amCount;
  base::Timer _firstFrameTimer;
  std::vector<base::Subscription> _engineSubs;
  std::int64_t _position = 0;
  PlayedReach _reach;
  SeenTracker _seen;
  std::vector<std::string> _engineLines;
  std::optional<std::string> _episodeName;
  std::optional<StreamMarkers> _markers;
  bool _showSkipIntro = false;
  bool _showNextEpisode = false;
  bool _introSkipped = false;
  bool _creditsSkipped = false;
  bool _finishSeen = false;
  bool _creditsChosen = false;
  bool _autoNext = false;
  bool _atEnd = false;
  struct SkipNoticeState {
    std::int64_t backTo = 0;
    std::string message, action;
  };
  std::optional<SkipNoticeState> _skipNotice;
  base::Timer _skipNoticeTimer;
  std::optional<std::int64_t> _seekTarget;
  int _seekTicks = 0;
  bool _inPip = false;
  DesktopControlsLink _controlsLink;
  base::Value<bool> _locked{false};
  base::Subscription _subsLock;
  bool _canCast = false;
  std::optional<ArmedSleepTimer> _sleep;
  base::Timer _sleepTimer;
  bool _sleepPending = false;
  std::optional<std::int64_t> _keySeekTarget;
  base::Timer _keySeekTimer;
  bool _fullscreen = false;
  bool _controlsShown = true;
  double _rate = 1;
  bool _holdFast = false;
  std::optional<VideoFit> _fitChoice;
  std::shared_ptr<StreamThumbs> _thumbs;
  std::unique_ptr<HlsBeat> _beat;
  base::Subscription _subsThumbs;
  // Stream subtitles, drawn by the screen itself.
  std::vector<StreamSubRow> _librarySubs, _packagedSubs, _subRows;
  std::optional<StreamSubRow> _subRow;
  bool _subAuto = false;
  bool _hasSubs = false;
  bool _subLoading = false;
  std::optional<std::vector<StreamCue>> _cues;
  std::map<std::string, std::vector<StreamCue>> _cueCache;
  base::Timer _cueTicker;
  double _subDelay = 0;
  std::vector<std::string> _captionNow;
  SubtitleStyle _captionStyle;
  bool _dialogueOnly = false;
  std::optional<double> _panelCover;
  // When _position was last set (clock ms); none: the caption clock stands.
  std::optional<std::int64_t> _positionAtMs;
  ui::FocusNode _keysFocus;
  std::function<void()> _releaseKeys;
  MacWindow::WillCloseListener _flush;

  StreamPartyLink _party;
  bool _closingForParty = false;
  // The party panel shown (true) or hidden; none: as its layout starts (a drawer closed).
  std::optional<bool> _panelOpen;
  std::function<void()> _stopCastWatch;
  base::AliveFlag _alive;
};

}  // namespace bl
