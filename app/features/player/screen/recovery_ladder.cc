/*
 * Polls the main player on a timer for audio drift, stalls and a missing picture, and answers with
 * steps that grow heavier: a nudge or reseek, a reopening, software decoding, a relaunch with
 * software rendering, another engine, and at last an error face. The three checks run as separate
 * coroutines that suspend while libmpv answers, so they hold an alive guard and look at the host
 * again before acting. A stream that stalls mid-film goes to the connection watch instead, which
 * calls back here to reconnect or to give up. Reopening goes through one path that stores the
 * position, closes the session and starts again.
 */
#include "features/player/screen/recovery_ladder.h"

#include <cmath>
#include <cstdio>

#include "core/i18n/tr.h"
#include "features/player/data/player_prefs.h"
#include "platform/video/player.h"

namespace bl {

namespace {

// Stays in its source form here and is looked up when shown, so it follows the language in use at
// that time.
constexpr const char* kLostConnection = "The connection stopped. Check your internet, then try again.";

// libmpv takes the delay in seconds, so three decimals keep whole milliseconds: 0.0416 becomes
// "0.042".
std::string threeDecimals(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

}  // namespace

// A player that has not loaded its file reports position 0, and resuming from that would send the
// viewer back to the start. With position 0 and a last playhead of 754000, the answer is 754000.
std::int64_t playheadNow(const platform::video::Player& player, const PlayedReach& reach) {
  const std::int64_t position = player.state().position;
  return position != 0 ? position : reach.playhead;
}

RecoveryLadder::RecoveryLadder(RecoveryHost& host) : _host(host) {}

RecoveryLadder::~RecoveryLadder() { stop(); }

// Calling it again while the timer runs changes nothing, so there is only ever one tick and one
// subscription.
void RecoveryLadder::arm() {
  if (_tick.active()) return;
  _paramsSub = _host.player().stream.videoParams.connect([this](const platform::video::VideoParams& params) {
    // Widths of zero are ignored, so a size once seen stays known until resetForOpening() clears
    // it. The picture check uses it to tell a video that was decoded but not displayed from one
    // that was never decoded.
    if (params.width > 0) _videoWidth = params.width;
  });
  _tick = base::Timer::periodic(kTickMs, [this] { healthTick(); });
}

void RecoveryLadder::stop() {
  _tick.cancel();
  _paramsSub = {};
  if (_conn) _conn->dispose();
}

// Built on first use, with callbacks into this ladder for giving up, probing and reconnecting.
// Code that only wants to know whether a notice is up tests _conn itself, so that asking does not
// create the watch.
PlaybackConnection& RecoveryLadder::conn() {
  if (!_conn) {
    _conn = std::make_unique<PlaybackConnection>([this] { connectionGaveUp(); }, [this] { return _host.probe(); },
                                                 [this] { return reconnectStream(); }, 1);
    _connSub = _conn->listen([this] { _host.connectionChanged(); });
  }
  return *_conn;
}

void RecoveryLadder::healthTick() {
  base::spawn(checkAvSync());
  base::spawn(checkStalled());
  base::spawn(checkPicture());
}

// Clears what belongs to a single opened file, which also renews the reseek allowance and the one
// decoder report. The stall watch is not touched here, as it has its own reset.
void RecoveryLadder::resetForOpening() {
  _avChecks = 0;
  _picture.reset();
  _decoderFailure = false;
  _videoWidth.reset();
  _decoderReported = false;
}

void RecoveryLadder::resetStallWatch() {
  _stall.reset();
  // The reset also forgets that software decoding was tried. Without this mark, a later decoder
  // stall could pick that step again although it is already in force.
  if (_host.softwareDecode()) _stall.markSoftwareTried();
}

void RecoveryLadder::resetStallGuard() {
  resetStallWatch();
  conn().recovered();
}

// Tells whether playback is wanted, even when the player does not say so yet. While a file is
// still loading, libmpv's pause property decides: "no" means a play was asked for. A failed read
// counts as not playing.
base::Task<bool> RecoveryLadder::playingNow() {
  auto& player = _host.player();
  if (player.state().playing) co_return true;
  // The player reports playing only once a file is open; a play asked of a
  // file that is still loading counts as playing, as a dead address must.
  if (!player.state().buffering || player.state().completed) co_return false;
  auto alive = _alive.guard();
  auto paused = co_await MpvRead::read(player, "pause");
  co_return alive&& paused == "no";
}

// A/V sync ------------------------------------------------------------------

base::Task<> RecoveryLadder::checkAvSync() {
  auto alive = _alive.guard();
  auto& player = _host.player();
  auto text = co_await MpvRead::read(player, "avsync");
  if (!alive || !text || !_host.mounted()) co_return;
  auto measured = parseAvSync(*text);
  if (!measured) co_return;
  const auto& state = player.state();
  auto decision = decideAvSync(state.buffering, state.playing, _avCorrection, *measured);
  if (decision.action == AvSyncAction::reseek) {
    // Reseeks are limited per opening. The count goes up before the seek, so a failed one uses up
    // the allowance too.
    if (_avChecks >= kMaxReseeks) co_return;
    ++_avChecks;
    // The seek lines sound and picture up afresh, so the old correction is taken out first; left
    // in, it would shift the sound by itself.
    _avCorrection = 0;
    co_await applyAudioDelay();
    if (!alive) co_return;
    try {
      co_await player.seek(player.state().position);
    } catch (...) {
    }
  } else if (decision.action == AvSyncAction::nudge) {
    // Replaces the correction instead of adding to it, because the decision was already given the
    // current one.
    _avCorrection = decision.correction;
    co_await applyAudioDelay();
  }
}

base::Task<> RecoveryLadder::applyAudioDelay() {
  // The host's own delay is kept and the correction goes on top: 0.2 with a correction of -0.05 is
  // sent as "0.150".
  const std::string value = threeDecimals(_host.audioDelay() + _avCorrection);
  try {
    co_await _host.player().setProperty("audio-delay", value);
  } catch (...) {
  }
}

// Stalls --------------------------------------------------------------------

base::Task<> RecoveryLadder::checkStalled() {
  auto alive = _alive.guard();
  if (!_host.mounted() || _host.switching()) co_return;
  if (_host.partialBusy()) {
    // Time spent in this state must not count towards a stall, so the watch starts over on each
    // such tick.
    resetStallWatch();
    co_return;
  }
  const bool playing = co_await playingNow();
  if (!alive || !_host.mounted() || _host.switching()) co_return;
  const auto& state = _host.player().state();
  // A duration below one means that no file has opened yet, which separates an address that never
  // answered from a link that died during playback.
  const bool neverOpened = state.duration < 1;
  const auto action = _stall.tick(state.buffer, state.duration, playing, state.position, _host.isStream());
  switch (action) {
    case StallAction::none:
      co_return;
    case StallAction::reconnect:
      _host.recordFault("stream_stall", neverOpened ? "dead_open" : "dead_link");
      break;
    case StallAction::lostConnection:
      _host.recordFault("stream_stall", neverOpened ? "dead_open_after_reconnect" : "dead_link_after_reconnect");
      break;
    case StallAction::retrySoftware:
    case StallAction::giveUp:
      _host.recordFault("stream_stall", "decoder");
      break;
  }
  if (action == StallAction::retrySoftware) {
    co_await reopenWithSoftwareDecode("stall-retry");
  } else if (action == StallAction::giveUp) {
    // The error face comes only when no other engine takes over.
    if (_host.mounted() && !tryOtherEngine()) giveUpWith(wontPlayFace());
  } else if (_host.mounted() && !_host.errorText()) {
    // Once the film has played, the connection watch handles the loss. Before that, the first dead
    // stretch reopens the stream, and one that still fails after it shows the error face with
    // Retry.
    if (midFilm()) {
      conn().lost();
    } else if (action == StallAction::reconnect) {
      const std::string reason = neverOpened ? "dead-open" : "dead-link";
      const std::int64_t from = playheadNow(_host.player(), _host.reach());
      co_await reopenFromHere(reason, from);
    } else {
      showLostConnection(playheadNow(_host.player(), _host.reach()));
    }
  }
}

bool RecoveryLadder::midFilm() {
  if (!_host.isStream()) return false;
  // A reconnect notice already showing also counts, so a loss being handled by the watch stays
  // with it.
  return _host.reach().furthest > 0 || (_conn && _conn->lostNotice());
}

// Picture -------------------------------------------------------------------

base::Task<> RecoveryLadder::checkPicture() {
  if (!_host.mounted() || !_host.ready() || _host.relaunching() || _host.errorText() || _host.switching()) co_return;
  auto alive = _alive.guard();
  const bool picture = _host.hasPicture();
  const bool playing = co_await playingNow();
  if (!alive || !_host.mounted()) co_return;
  const auto& state = _host.player().state();
  const auto action = _picture.tick(_decoderFailure, picture, playing, state.position, _host.softwareDecode(),
                                    _host.softwareRender(), _host.viewerPaused(), _videoWidth);
  switch (action) {
    case PictureAction::retrySoftwareDecode:
      _host.recordFault("no_picture", "no_video_decoded");
      co_await reopenWithSoftwareDecode("no-picture-retry");
      break;
    case PictureAction::retrySoftwareRender:
      _host.recordFault("no_picture", "decoded_not_displayed");
      relaunchWithSoftwareRender();
      break;
    case PictureAction::giveUp:
      _host.recordFault("no_picture", "no_picture_giveup");
      if (!tryOtherEngine()) {
        giveUpWith(_host.isStream() ? tr("No picture from this copy on this device. Try another quality or file.")
                                    : tr("No picture from this file on this device. Try another copy."));
      }
      break;
    case PictureAction::none:
      // The decoder is looked at only once a picture shows, since before that libmpv may not have
      // settled on one.
      if (picture) co_await checkDecoder();
      break;
  }
}

base::Task<> RecoveryLadder::checkDecoder() {
  if (_decoderReported || _host.softwareDecode()) co_return;
  // Set before the first read, so that later ticks do not start the same check while this one
  // waits.
  _decoderReported = true;
  auto alive = _alive.guard();
  auto& player = _host.player();
  auto hwdec = co_await MpvRead::read(player, "hwdec-current");
  if (!alive) co_return;
  auto format = co_await MpvRead::read(player, "video-format");
  if (!alive || !hwdec || !format) co_return;
  const auto& params = player.state().videoParams;
  auto detail = VideoDecoder::softwareDetail(*format, *hwdec, params.height, params.pixelFormat);
  // A detail already seen in this launch is not recorded again.
  if (detail && VideoDecoder::firstThisLaunch(*detail)) _host.recordFault("software_decode", *detail);
}

// Steps ---------------------------------------------------------------------

std::string RecoveryLadder::wontPlayFace() {
  return _host.isStream() ? tr("This copy would not play. Try another quality or file.") : _host.localDiskFace();
}

void RecoveryLadder::giveUpWith(std::string text) { _host.showError(std::move(text), false); }

base::Task<> RecoveryLadder::reopenWithSoftwareDecode(std::string reason) {
  auto alive = _alive.guard();
  _stall.markSoftwareTried();
  _host.setSoftwareDecode();
  try {
    // Has to precede the reopening, so that the file is opened with the software decoder from its
    // first frame.
    co_await _host.player().setProperty("hwdec", "no");
  } catch (...) {
  }
  if (!alive) co_return;
  co_await reopenFromHere(std::move(reason), std::nullopt);
}

base::Task<> RecoveryLadder::reopenFromHere(std::string reason, std::optional<std::int64_t> from) {
  // The position is read before the session closes and the player restarts, because the restart
  // would lose it. With no explicit position, the player's current one is used.
  _host.setStartPosition(from.value_or(_host.player().state().position));
  _host.closeSession(std::move(reason));
  co_await _host.start();
}

void RecoveryLadder::relaunchWithSoftwareRender() {
  if (!_host.mounted() || _host.relaunching() || _host.routeLeaving()) return;
  const std::int64_t at = _host.player().state().position;
  // Saved in the background, as the relaunch below does not wait for it.
  base::spawn(PlayerRenderPrefs::instance().setSoftwareRender(true));
  _host.snack(AppSnackKind::info, tr("Switched to software rendering for this device."),
              tr("The picture should appear in a moment."));
  _host.relaunchWith(at, false);
}

void RecoveryLadder::showLostConnection(std::int64_t position) {
  // Retry starts from this stored position, so it must be set for the viewer to resume where the
  // stream was lost.
  _host.setStartPosition(position);
  _host.showError(tr(kLostConnection), true);
}

// Connection watch ----------------------------------------------------------

void RecoveryLadder::connectionGaveUp() {
  if (_host.mounted() && !_host.errorText()) showLostConnection(playheadNow(_host.player(), _host.reach()));
}

base::Task<> RecoveryLadder::reconnectStream() {
  if (!_host.mounted() || _host.errorText() || _host.switching()) co_return;
  auto alive = _alive.guard();
  resetStallWatch();
  // Carries the viewer's pause across the reopening. The flag is cleared on success and on failure
  // alike, provided the ladder still exists.
  _host.setReconnectFlag(_host.viewerPaused());
  const std::int64_t from = playheadNow(_host.player(), _host.reach());
  try {
    co_await reopenFromHere("reconnect", from);
  } catch (...) {
    if (alive) _host.setReconnectFlag(false);
    // Passed on so that the connection watch learns that this attempt failed.
    throw;
  }
  if (alive) _host.setReconnectFlag(false);
}

// Retry ---------------------------------------------------------------------

bool RecoveryLadder::retryNeedsFreshPlayer() const {
  return _host.freshPlayerNeeded() && _host.isStream() && !_host.hasOnEnded();
}

base::Task<> RecoveryLadder::retryStart() {
  if (!_host.mounted()) co_return;
  if (retryNeedsFreshPlayer()) {
    relaunchForRetry();
    co_return;
  }
  // The error has to go first, because the picture check and the reconnect both stand back while
  // one is shown.
  _host.clearErrorForRetry();
  resetStallWatch();
  _host.closeSession("retry");
  co_await _host.start();
}

void RecoveryLadder::relaunchForRetry() {
  if (!_host.mounted() || _host.relaunching() || _host.routeLeaving()) return;
  const std::int64_t start = _host.startPosition();
  // A stored start of zero counts as not set, so the last known playhead is used instead.
  _host.relaunchWith(start != 0 ? start : _host.reach().playhead, false);
}

}  // namespace bl
