/*
 * Answers the parts' questions from the screen's state and passes questions about another part on
 * to that part. A call typically comes from a part through its host interface, lands here, and
 * reads or changes PlayerScreenState or a sibling. Apart from the standby frames nothing is kept
 * here, so answers follow the present state. An episode step takes two calls in order:
 * leaveForStep saves and drops the old item, then openStep resets the view and starts the new one.
 */
#include "features/player/screen/screen_parts.h"

#include "core/api/api_client.h"
#include "core/telemetry/qoe_fault.h"
#include "features/player/screen/screen_state.h"
#include "features/player/sheets/player_panels.h"

namespace bl {

ScreenParts::ScreenParts(PlayerScreenState& screen) : _s(screen) {}
// Stops once more even if the screen has already called stop(), so stopping a part twice has to be
// harmless.
ScreenParts::~ScreenParts() { stop(); }

void ScreenParts::arm() { ladder.arm(); }

// Three parts are stopped here. A part that gains a timer or watch of its own needs a line here as
// well, or it would run on after the stop.
void ScreenParts::stop() {
  ladder.stop();
  quality.stop();
  sessions.stop();
}

ui::PixelBufferRef ScreenParts::standbyPicture() const {
  // The frame buffer is not cleared after a switch, so its presence proves nothing. Both tests are
  // needed to keep the frames of an earlier standby from being shown.
  return quality.switching() && quality.standbyOutput() ? _standbyFrames : nullptr;
}

// Shared --------------------------------------------------------------------

platform::video::Player& ScreenParts::player() { return _s.player(); }
// Stricter than the screen's own mounted(): it also turns false once the player is closed for the
// app, so the parts hold back while the widget still exists. The guards below that need a context
// or a redraw ask the screen directly.
bool ScreenParts::mounted() const { return _s.mounted() && !_s._closedForApp; }
bool ScreenParts::isStream() const { return !_s.isLocal(); }
bool ScreenParts::isLocal() const { return _s.isLocal(); }
std::optional<std::int64_t> ScreenParts::contentId() const { return _s._contentId; }
const PlayedReach& ScreenParts::reach() const { return _s._reach; }

void ScreenParts::recordFault(std::string code, std::optional<std::string> detail) {
  QoeFault::record(code, "player", std::move(detail));
}

void ScreenParts::snack(AppSnackKind kind, std::string title, std::optional<std::string> detail) {
  // The message is dropped when the screen is not mounted, since there is no context to show it
  // in.
  if (_s.mounted()) showAppSnackBar(_s.context(), std::move(title), {.detail = std::move(detail), .kind = kind});
}

void ScreenParts::showError(std::string text, bool retryable) { _s.setError(std::move(text), retryable); }
void ScreenParts::setStartPosition(std::int64_t ms) { _s._startAt = ms; }
bool ScreenParts::viewerPaused() const { return _s._userPaused; }
bool ScreenParts::hasOnEnded() const { return bool(_s.config().onEnded); }

void ScreenParts::changed() {
  // Changes no field itself: the parts have already changed their own state, and this only asks
  // for a redraw.
  if (_s.mounted()) _s.setState();
}

// Recovery ------------------------------------------------------------------

bool ScreenParts::ready() const { return _s._opened; }
bool ScreenParts::switching() const { return quality.switching(); }
std::optional<std::string> ScreenParts::errorText() const { return _s._error; }

// Clearing _opened makes ready() answer false as well, so the retry counts as a new opening and
// not as a picture already running.
void ScreenParts::clearErrorForRetry() {
  if (!_s.mounted()) return;
  _s.setState([&] {
    _s._error.reset();
    _s._errorOffline = false;
    _s._opened = false;
  });
}

bool ScreenParts::softwareDecode() const { return _s._softwareDecode; }
// Goes one way: no method of this adapter sets the flag back. relaunchWith passes on a decode
// choice of its own.
void ScreenParts::setSoftwareDecode() { _s._softwareDecode = true; }
bool ScreenParts::softwareRender() const { return _s._softwareRender; }
bool ScreenParts::hasPicture() const { return _s.output().hasPicture(); }
void ScreenParts::setReconnectFlag(bool paused) { _s._startPaused = paused; }
double ScreenParts::audioDelay() const { return tracks.audioDelay(); }
bool ScreenParts::partialBusy() const { return local.busy(); }
std::int64_t ScreenParts::startPosition() const { return _s._startAt; }
bool ScreenParts::freshPlayerNeeded() const { return _s._tracksSetUp; }
std::string ScreenParts::localDiskFace() { return local.diskFace(); }
void ScreenParts::closeSession(std::string reason) { sessions.close(reason); }

base::Task<> ScreenParts::start() {
  // Called from unawaited tasks: a failure stays here.
  try {
    auto starting = _s.start();
    co_await starting;
  } catch (...) {
  }
}

void ScreenParts::relaunchWith(std::optional<std::int64_t> at, bool softwareDecode) {
  _s.relaunchWith(at, softwareDecode);
}
bool ScreenParts::relaunching() const { return _s._relaunching; }
bool ScreenParts::routeLeaving() const { return _s.routeLeaving(); }
base::Task<bool> ScreenParts::probe() { return api().ping(); }
void ScreenParts::connectionChanged() { changed(); }

// Quality -------------------------------------------------------------------

const std::vector<StreamOption>& ScreenParts::options() const { return _s._options; }
int ScreenParts::optionIndex() const { return static_cast<int>(_s._optionIndex); }
std::string ScreenParts::title() const { return _s._title; }
std::optional<StreamSession> ScreenParts::session() const { return sessions.held(); }
bool ScreenParts::adaptive() const { return _s._adaptive; }
bool ScreenParts::handingOff() const { return _s._handingOff; }
// The bl:: is needed because the member of the same name hides the free function inside this
// class.
std::int64_t ScreenParts::playheadNow() const { return bl::playheadNow(_s.player(), _s._reach); }
bool ScreenParts::errorShown() const { return _s._error.has_value(); }

base::Task<> ScreenParts::handOver(int index, StreamOption option, StreamSession session,
                                   std::optional<std::int64_t> at) {
  // The cast assumes an index of zero or more. A value of -1 would become a huge position in the
  // option list.
  return _s.handOver(static_cast<std::size_t>(index), std::move(option), std::move(session), at);
}

std::unique_ptr<platform::video::VideoOutput> ScreenParts::makeStandbyOutput(platform::video::Player& standby) {
  // Each standby gets a new buffer, set before the output that draws into it is made.
  // standbyPicture() hands out this same buffer, so the two must not come apart.
  _standbyFrames = ui::PixelBuffer::make();
  return makeScreenOutput(standby, _s._softwareRender, _standbyFrames);
}

base::Task<std::optional<QualityPick>> ScreenParts::showQualityPanel(QualityPanelArgs args) {
  QualityPanelInput input{
      .options = _s._options, .current = args.current, .audioChoiceCount = _s.audioChoicesNow().size()};
  // Automatic is filled in only when it is offered. Left empty, it differs from an automatic that
  // is offered but switched off.
  if (args.autoOffered) input.automatic = QualityPanelInput::Automatic{.on = args.automatic, .label = args.autoLabel};
  std::optional<QualityPanelPick> pick;
  {
    PlayerScreenState::OverPicture over(_s);
    // Names the free function; without bl:: the member being defined here would be found instead.
    auto shown = bl::showQualityPanel(_s.context(), std::move(input));
    pick = co_await shown;
  }
  if (!pick) co_return std::nullopt;
  co_return QualityPick{.automatic = pick->automatic, .option = pick->option, .problem = pick->problem};
}

// The parts that do not apply are left empty. A local film sends the problem and its content id,
// with neither an episode label nor a file key; a streamed episode can send all of them.
bool ScreenParts::reportProblem(PlaybackProblem problem) {
  const StreamEpisode* e = _s.episode();
  const StreamOption* o = _s.current();
  return PlaybackReport::send(problem, _s._contentId,
                              e && _s._series ? std::optional<std::string>(e->label) : std::nullopt,
                              o && !_s.isLocal() ? std::optional<std::string>(o->fileKey()) : std::nullopt);
}

// Markers -------------------------------------------------------------------

std::optional<FileRef> ScreenParts::playingFile() const {
  const StreamOption* o = _s.current();
  // Both ids must be set, as zero stands for none. A channel id of 5 with a message id of 0 gives
  // no file.
  if (_s.isLocal() || !o || o->channelId == 0 || o->messageId == 0) return std::nullopt;
  return FileRef{o->channelId, o->messageId};
}

std::optional<std::string> ScreenParts::seasonKey() const {
  if (!_s._series) return std::nullopt;
  const StreamOption* o = _s.current();
  // The option's own key wins over the one the episode steps hold, so the answer matches the file
  // that is playing. Without a series there is no key, even during a run of local episodes.
  if (o && o->variantKey) return o->variantKey;
  return episodes.seasonKey();
}

std::optional<std::string> ScreenParts::localEpisodeLabel() const { return episodes.localLabel(); }

bool ScreenParts::localSeries() const { return _s.localSeries(); }
bool ScreenParts::episodic() const { return _s._series.has_value() || episodes.localRun().has_value(); }
bool ScreenParts::hasNextEpisode() const { return episodes.hasNext(); }
bool ScreenParts::resumePending() const { return _s._resumePoint > 0; }
bool ScreenParts::arrivedByNext() const { return episodes.arrivedByNext(); }
bool ScreenParts::sleepAtEndOfItem() const { return _s._sleep && _s._sleep->choice == SleepTimerChoice::endOfItem; }
void ScreenParts::recordProgress(std::int64_t at, bool deliberate) { recorder.record(at, deliberate); }

// Both trackers must hear of the same target. A skip goes through here too and then adds its own
// note, so a caller uses one of the two methods and not both.
void ScreenParts::noteReaderSeek(std::int64_t target) {
  _s._falseEnd.seekedTo(target);
  _s._reach.seekedTo(target);
}

void ScreenParts::noteSkip(std::int64_t target) {
  noteReaderSeek(target);
  _s._reach.skippedTo(target);
}

void ScreenParts::setPlayingFileRecord(std::optional<FileRef> file) { _s._localFile = std::move(file); }

// Session -------------------------------------------------------------------

base::Task<bool> ScreenParts::nextFileTracks() { return tracks.nextFileTracks(); }
void ScreenParts::warmSubtitles() { base::spawn(tracks.warmSubtitles()); }
double ScreenParts::playbackRate() const { return _s._rate; }
void ScreenParts::setResumePoint(std::int64_t ms) { _s._resumePoint = ms; }

// Local files ---------------------------------------------------------------

const PlayerScreenConfig& ScreenParts::config() const { return _s.config(); }
std::optional<std::string> ScreenParts::playingPath() const { return _s.localPath(); }
base::Task<> ScreenParts::videoOutputReady() { return _s.videoOutputReady(); }

// Tracks --------------------------------------------------------------------

bool ScreenParts::partialSource() const { return _s.config().localPartial.has_value(); }
int ScreenParts::startCount() const { return _s._startCount; }

std::vector<std::string> ScreenParts::optionLanguages() const {
  const StreamOption* o = _s.current();
  // An empty list can mean that there is no current option as well as an option that names no
  // languages.
  return o ? o->languages : std::vector<std::string>{};
}

double ScreenParts::avCorrection() const { return ladder.avCorrection(); }

// Progress ------------------------------------------------------------------

bool ScreenParts::recordsProgress() const {
  // The player pointer is tested before it is asked whether it is disposed. Progress also stops
  // once the player is closed for the app.
  return _s.config().recordProgress && !_s._closedForApp && _s._player && !_s._player->disposed();
}
ProgressItem ScreenParts::progressItem() const { return _s.progressItem(); }
std::int64_t ScreenParts::pendingResumePoint() const { return _s._resumePoint; }
const std::optional<StreamMarkers>& ScreenParts::playingMarkers() const { return skips.markers(); }

// Added subtitles -----------------------------------------------------------

void ScreenParts::addedSubtitleShows() { tracks.captionsShownForAdded(); }

// Library subtitles ---------------------------------------------------------

std::optional<FileRef> ScreenParts::libraryFile() const {
  // A local file is known only by the record kept through setPlayingFileRecord, as playingFile()
  // gives nothing for local playback.
  if (_s.isLocal()) return _s._localFile;
  return playingFile();
}

std::optional<std::string> ScreenParts::seriesEpisodeLabel() const {
  if (!_s._series) return std::nullopt;
  const StreamEpisode* e = _s.episode();
  // Three answers differ: none without a series, an empty label for a series with no current
  // episode, and otherwise the episode's label.
  return e ? e->label : std::string();
}

base::Task<> ScreenParts::markersLooked() {
  // The local pointer keeps the event alive through the wait, even if the screen replaces its own
  // meanwhile. With no load on record this returns at once.
  if (std::shared_ptr<base::Event> markers = _s._markersLoad) co_await markers->wait();
}

// Episodes ------------------------------------------------------------------

const SeriesPlayback* ScreenParts::seriesPlaying() const { return _s._series ? &*_s._series : nullptr; }
base::Task<> ScreenParts::handOffToNext() { return _s.handoff(); }
void ScreenParts::recordPlace() { recorder.record(); }

void ScreenParts::episodeChosen(const std::string& seasonKey, const std::vector<StreamEpisode>& season,
                                std::size_t index) {
  // The callback is optional, so a screen configured without it simply lets the choice pass.
  if (_s.config().hlsEpisode) _s.config().hlsEpisode(seasonKey, season, index);
}

void ScreenParts::leaveForStep(bool local) {
  // Comes first, while the screen still describes the old item. After leaveItem and the resets
  // below, the place could be written for the wrong item or position.
  recorder.record();
  _s.leaveItem();
  _s.resetStallGuard();
  if (local) {
    // Otherwise libraryFile() would go on answering with the file just left until the next one is
    // recorded.
    _s._localFile.reset();
  } else {
    // Renewal ends before the rest is torn down, while the session itself is closed last. The next
    // stream starts from zero.
    sessions.stopRenewing();
    _s._startAt = 0;
  }
  // Follows the record above, so the old place is saved before the recorder turns to the next
  // item.
  recorder.newItem();
  subtitles.forget();
  if (!local) sessions.close("episode-switch");
}

// The first half is one setState, so the old error, aspect and options go in a single redraw. The
// local flag should be the one given to leaveForStep.
base::Task<> ScreenParts::openStep(bool local) {
  auto a = _s.alive();
  _s.setState([&] {
    if (local) library.clear();
    _s._error.reset();
    _s._errorOffline = false;
    _s._aspect.reset();
    // A local step has no stream options to rebuild, so it leaves here with only the shared fields
    // reset.
    if (local) return;
    _s._options = _s.episodeOptions();
    _s._optionIndex = 0;
    for (std::size_t i = 0; i < _s._options.size(); ++i) {
      // The first option of the season wins. With option keys A, B, B and season key B the index
      // becomes 1; with no match it stays 0.
      if (_s._options[i].variantKey == episodes.seasonKey()) {
        _s._optionIndex = i;
        break;
      }
    }
  });
  // Goes to the screen's start directly and not through start() above, which swallows failures. A
  // failure here reaches the caller, and the variants are then not loaded.
  co_await _s.start();
  // Runs on its own after the start, so the episode need not wait for the other variants.
  if (a && !local) base::spawn(_s.loadVariants());
}

}  // namespace bl
