// Opening one source: a premium stream on its session's address, or a file
// on disk (directly, or through the relay while it is still downloading);
// the series bookkeeping the opening needs, and the onEnded hand-off.
#include <algorithm>

#include <filesystem>
#include "core/utils/pattern.h"

#include "base/log/log.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/telemetry/qoe_fault.h"
#include "core/utils/pattern.h"
#include "features/home/data/continue_watching.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/launch/stream_refusal.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"

namespace bl {

namespace {

// The height of an option's resolution, -1 when it cannot be read.
int heightOf(const StreamOption& o) {
  // stoi takes the leading digits, so "1080p" gives 1080; text without a leading number throws and
  // gives -1, which sorts last in episodeOptions.
  const std::optional<std::string> r = o.resolution();
  if (!r) return -1;
  try {
    return std::stoi(*r);
  } catch (...) {
    return -1;
  }
}

std::string lowerTrimmed(std::string_view s) { return lowerText(trimView(s)); }

// The same episode in another variant's list: by label, else by index when the lists match.
const StreamEpisode* matchEpisode(const std::vector<StreamEpisode>& list, const StreamEpisode& episode,
                                  std::size_t index, std::size_t playingCount) {
  const std::string label = lowerTrimmed(episode.label);
  if (!label.empty()) {
    const StreamEpisode* found = nullptr;
    int matches = 0;
    for (const StreamEpisode& e : list) {
      if (lowerTrimmed(e.label) == label) {
        found = &e;
        ++matches;
      }
    }
    // A label that appears twice does not say which episode is meant, so it falls through to the
    // index, as an empty label does.
    if (matches == 1) return found;
  }
  // The index is trusted only when both lists have the same length. Episode 3 of 10 maps onto
  // another list of 10, but not onto one of 9, where the numbering may have shifted. The pointer
  // refers into the caller's list.
  if (list.size() == playingCount && index < list.size()) return &list[index];
  return nullptr;
}

// Sets the event on failure too, so the waiter need not sit out its time limit. The event is
// shared because this task can outlast the wait.
base::Task<> outputReady(platform::video::VideoOutput* out, std::shared_ptr<base::Event> done) {
  try {
    co_await out->ready();
  } catch (...) {
  }
  done->set();
}

}  // namespace

// Also sets _opened, since an opening that ends in an error is over. Does nothing once the screen
// is unmounted.
void PlayerScreenState::setError(std::string text, bool offline) {
  if (!mounted()) return;
  setState([&] {
    _error = std::move(text);
    _errorOffline = offline;
    _opened = true;
  });
}

// Common entry for a first opening and for the next item in handoff(): it clears the marks of the
// previous opening, then takes the local or the stream path. The episode details load on the side
// and do not hold up playback.
base::Task<> PlayerScreenState::start() {
  auto a = alive();
  base::spawn(loadEpisodeMeta());
  _warmedThisOpen = false;
  _firstPlaySeen = false;
  ++_startCount;
  publishState();  // the item may have changed
  _parts->ladder.resetForOpening();
  co_await _parts->tracks.forgetTrackNumbers();
  if (!a) co_return;
  if (isLocal()) {
    co_await startLocal();
  } else {
    co_await startStream();
  }
}

// Claims a session, works out the start position, resets the state of the opening, applies the
// track settings, opens paused, and starts playing once the tracks are in. The token is checked
// after the waits, because the screen can go away during any of them. What throws on the way, from
// the claim to the rate, ends in showClaimFailure().
base::Task<> PlayerScreenState::startStream() {
  auto a = alive();
  const StreamOption* option = current();
  if (!option) {
    setError(tr("Nothing to play here."), false);
    co_return;
  }
  try {
    StreamFile file{.channelId = option->channelId,
                    .contentId = _contentId,
                    .messageId = option->messageId,
                    .sizeBytes = option->sizeBytes,
                    .title = _title};
    auto claiming = _parts->sessions.claim(std::move(file));
    const StreamSession session = co_await claiming;
    if (!a || !mounted()) {
      // Nobody will play it: the service hears so at once instead of at its expiry.
      base::spawn(StreamApi::close(session.sessionToken, "abandoned"));
      co_return;
    }
    setState([&] {
      // Held before the long part of the opening, so that recoverWithoutCache() can find the
      // session's address.
      _parts->sessions.hold(session);
      _opened = true;
    });
    std::int64_t startMs = _startAt;
    // An explicit start position wins; the stored one is used only when none was given and the
    // item is not to start over. It is stored in seconds: 95 becomes 95000 ms.
    if (startMs <= 0 && !_startOver && _contentId) {
      auto loading = ContinueWatching::instance().load();
      co_await loading;
      if (!a) co_return;
      std::optional<std::int64_t> index;
      if (_series) index = static_cast<std::int64_t>(_parts->episodes.index());
      // Asked again rather than reusing option, because the options may have been replaced during
      // the waits.
      const StreamOption* now = current();
      const std::int64_t at =
          ContinueWatching::instance().positionFor(*_contentId, index, _series ? _parts->episodes.seasonKey() : std::nullopt,
                                                   now ? std::optional<std::string>(now->fileKey()) : std::nullopt);
      if (at > 0) startMs = at * 1000;
    }
    // The start requests serve one opening only. Cleared here, they do not carry over to the next
    // one.
    _startAt = 0;
    _startOver = false;
    _userPaused = std::exchange(_startPaused, false);
    _past5s = false;
    _opening = true;
    _begun = false;
    _reach.reset();
    _reach.seekedTo(startMs);
    _videoWidth.reset();
    _errorTimer.cancel();
    _networkErrorSeen = false;
    co_await _parts->tracks.applyAudioDelay();
    if (!a) co_return;
    const std::string address = session.url;
    if (startMs > 0) _resumePoint = startMs;
    co_await _parts->tracks.applyAlang();
    if (!a) co_return;
    co_await _parts->tracks.applySubCodepage();
    if (!a) co_return;
    _tracksSetUp = true;
    // Obtained before open() so that it stands for the file about to be opened, and awaited only
    // afterwards.
    base::Task<bool> tracks = _parts->tracks.nextFileTracks();
    co_await videoOutputReady();
    if (!a || !mounted()) co_return;
    // Opens paused, so the subtitles can be warmed before the first picture moves; play() follows
    // below.
    platform::video::OpenOptions open{.start = startMs > 0 ? std::optional<std::int64_t>(startMs) : std::nullopt,
                                      .play = false};
    co_await _player->open(address, open);
    if (!a) co_return;
    _opening = false;
    fileOpened();
    const bool loaded = co_await tracks;
    if (!a) co_return;
    if (loaded && mounted()) co_await _parts->tracks.warmSubtitles();
    if (!a || !mounted()) co_return;
    // Read after the waits, so a pause the viewer asked for during the opening is respected.
    if (!_userPaused) co_await _player->play();
    if (!a) co_return;
    if (startMs > 0) armResumeFallback(startMs);
    if (_rate != 1) co_await _player->setRate(_rate);
    if (!a) co_return;
    co_await _parts->tracks.selectPreferredAudio();
    if (!a) co_return;
    // Puts back a subtitle that was added by other means than the library. Library subtitles are
    // chosen afresh by maybeAddCatalogueSub.
    if (_parts->subtitles.track() && !_parts->subtitles.fromLibrary()) {
      // Caught here because the outer handler would turn a failed subtitle into a failed start.
      try {
        co_await _player->setSubtitleTrack(_parts->subtitles.again());
      } catch (...) {
      }
      if (!a) co_return;
    }
    _parts->sessions.scheduleRenew(session);
    if (_series) base::spawn(loadVariants());
  } catch (...) {
    if (!a) co_return;
    _opening = false;
    showClaimFailure(std::current_exception());
  }
}

// Rethrows the error to sort it by type. It receives failures of the player as well as of the
// claim.
void PlayerScreenState::showClaimFailure(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    // Recorded before the mounted() test, so a refusal counts even if the viewer has already left.
    QoeFault::record("stream_claim_refused", "player", e.faultClass());
    if (!mounted()) return;
    // When the connection handling takes over the failure, no error text is set beside it.
    if (e.failure() != ApiFailure::none && conn().lostNotice()) {
      conn().lost();
      return;
    }
    const ClaimRefusalText text = claimRefusalText(e);
    setError(text.text, text.offline);
  } catch (const std::exception& e) {
    // A player disposed of in mid-opening means the screen is closing, so nothing is shown.
    if (isDisposedPlayerError(error)) return;
    base::debugLog("player", std::string("start failed: ") + e.what());
    setError(tr("Could not start the stream."), false);
  } catch (...) {
    setError(tr("Could not start the stream."), false);
  }
}

// Checks the bytes on disk first and stops with a message if they are judged bad; otherwise finds
// the start position and opens the file, through the relay when it is still downloading. Unlike a
// stream, it starts playing as it opens.
base::Task<> PlayerScreenState::startLocal() {
  auto a = alive();
  const std::string path = localPath().value_or("");
  const PlayerScreenConfig& c = config();
  std::optional<LocalBytesVerdict> verdict;
  if (!path.starts_with("content://")) {
    try {
      std::error_code ec;
      const bool exists = std::filesystem::exists(path, ec);
      const std::int64_t size = exists ? static_cast<std::int64_t>(std::filesystem::file_size(path, ec)) : 0;
      if (ec && exists) throw std::runtime_error(ec.message());
      std::optional<std::int64_t> expected;
      // The expected size belongs to the configured file only, and not while it is still partial,
      // when being shorter is normal.
      if (path == c.localPath && !c.localPartial) expected = c.localExpectedBytes;
      verdict = judgeLocalBytes(exists, expected, size);
    } catch (...) {
      verdict.reset();  // a failing check counts as a sound file
    }
  }
  if (verdict) {
    QoeFault::record("download_permanent_fail", "player", verdict->faultDetail);
    setError(verdict->viewerMessage, false);
    co_return;
  }
  std::int64_t startMs = _startAt;
  // For a local series the episode must be identified first. Without it the lookup would ask with
  // neither episode nor season and could return a position that belongs to something else.
  if (startMs <= 0 && !_startOver && _contentId && !(localSeries() && !_parts->episodes.localIdentity())) {
    auto loading = ContinueWatching::instance().load();
    co_await loading;
    if (!a) co_return;
    const std::optional<LocalEpisodeIdentity> id = _parts->episodes.localIdentity();
    const std::int64_t at = ContinueWatching::instance().positionFor(
        *_contentId, id ? std::optional<std::int64_t>(id->episode) : std::nullopt,
        id ? std::optional<std::string>(id->seasonKey) : std::nullopt);
    if (at > 0) startMs = at * 1000;
  }
  _startAt = 0;
  _startOver = false;
  if (startMs > 0) _resumePoint = startMs;
  _reach.reset();
  _reach.seekedTo(startMs);
  _videoWidth.reset();
  // No engine core is probed on this platform, so the file never moves to the other engine here.
  const std::string address = co_await _parts->local.open(path);
  if (!a) co_return;
  co_await videoOutputReady();
  if (!a || playerShut()) co_return;
  platform::video::OpenOptions open{.start = startMs > 0 ? std::optional<std::int64_t>(startMs) : std::nullopt,
                                    .play = true};
  try {
    co_await _player->open(address, open);
    if (!a) co_return;
    fileOpened();
    if (startMs > 0) armResumeFallback(startMs);
    if (_rate != 1) co_await _player->setRate(_rate);
    if (!a) co_return;
    co_await _parts->tracks.applyAudioDelay();
  } catch (...) {
    // Other errors fall through, so the screen still leaves its opening state below.
    if (!a || isDisposedPlayerError(std::current_exception())) co_return;
    // Failures to read the file arrive as player errors.
  }
  if (a && mounted()) setState([&] { _opened = true; });
}

// Reopens the address of the session already held, without a new claim, at the last known position
// and with the same subtitle, rate and pause state.
base::Task<> PlayerScreenState::recoverWithoutCache() {
  auto a = alive();
  _errorTimer.cancel();
  const std::optional<StreamSession>& session = _parts->sessions.held();
  if (!mounted() || !session || session->url.empty()) co_return;
  const std::string address = session->url;
  const std::int64_t at = _resumePoint > 0 ? _resumePoint : _startAt;
  // Taken before open(), because afterwards the player's state describes the reopened file. A
  // subtitle that was added separately has precedence over the player's own selection.
  const platform::video::SubtitleTrack chosen =
      _parts->subtitles.track() ? _parts->subtitles.again() : _player->state().track.subtitle;
  _parts->ladder.resetForReopen();
  _videoWidth.reset();
  _begun = false;
  _past5s = false;
  _reach.reset();
  _reach.seekedTo(at);
  base::Task<bool> tracks = _parts->tracks.nextFileTracks();
  co_await videoOutputReady();
  if (!a || playerShut()) co_return;
  try {
    platform::video::OpenOptions open{.start = at > 0 ? std::optional<std::int64_t>(at) : std::nullopt,
                                      .play = !_userPaused};
    co_await _player->open(address, open);
  } catch (...) {
    co_return;  // the recovery ends quietly; the ladder hears the player's own errors
  }
  if (!a) co_return;
  // An error already on the screen is cleared only after the reopening succeeded.
  if (_error) setState([&] {
      _error.reset();
      _errorOffline = false;
    });
  try {
    if (_rate != 1) co_await _player->setRate(_rate);
  } catch (...) {
  }
  if (!a) co_return;
  const bool loaded = co_await tracks;  // a track is added to a loaded file only
  if (!a) co_return;
  // Selections that are neither a track of the file nor carry an address or text are left to the
  // player.
  if (loaded && (chosen.isReal() || chosen.uri || chosen.data)) {
    try {
      co_await _player->setSubtitleTrack(chosen);
    } catch (...) {
    }
    if (!a) co_return;
  }
  if (at > 0) armResumeFallback(at);
}

base::Task<> PlayerScreenState::videoOutputReady() {
  // At most 5 s: a late output is no reason not to open.
  auto ready = std::make_shared<base::Event>();
  // The output and the timer set the same event, so whichever comes first ends the wait.
  base::spawn(outputReady(_output.get(), ready));
  base::Timer limit = base::Timer::once(5'000, [ready] { ready->set(); });
  co_await ready->wait();
}

// A safety net for a start position that did not take: after 20 s it looks at where playback is
// and seeks to the target if needed. Arming it again cancels the earlier check, so a target from a
// previous opening cannot pull the new one away.
void PlayerScreenState::armResumeFallback(std::int64_t targetMs) {
  _resumeFallbackTimer.cancel();
  if (!resumeFallbackWorthArming(targetMs)) return;
  _resumeFallbackTimer = base::Timer::once(20'000, [this, targetMs, a = alive()] {
    if (!a || !mounted()) return;
    const platform::video::PlayerState& s = _player->state();
    if (!resumeFallbackNeeded(s.duration, s.position, _past5s, _resumePoint, targetMs)) return;
    base::spawn(base::launch([this, targetMs, a]() -> base::Task<> {
      try {
        co_await PlayerLifetime::seekSafely(*_player, targetMs);
      } catch (...) {
        // With the resume point cleared, recoverWithoutCache() falls back to _startAt.
        if (a) _resumePoint = 0;
      }
    }));
  });
}

// Lists the playing episode in each variant whose season list is already kept; it fetches nothing
// itself. The list can therefore be short at first and grow once loadVariants() has run.
std::vector<StreamOption> PlayerScreenState::episodeOptions() const {
  std::vector<StreamOption> out;
  const EpisodeSteps& steps = _parts->episodes;
  if (!_series || !_series->catalogue || !steps.seasonKey() || !episode()) return out;
  const std::string& key = *steps.seasonKey();
  const SeriesCatalogue& catalogue = *_series->catalogue;
  const StreamEpisode& playing = *episode();
  if (auto v = catalogue.variant(key)) out.push_back(StreamOption::fromEpisode(playing, *v));
  for (const SeasonVariant& sibling : catalogue.siblingsOf(key)) {
    // The siblings can include the playing variant, which was added above.
    if (sibling.key == key) continue;
    const std::vector<StreamEpisode>* list = steps.keptSeason(sibling.key);
    if (!list) continue;
    if (const StreamEpisode* m = matchEpisode(*list, playing, steps.index(), steps.season().size())) {
      out.push_back(StreamOption::fromEpisode(*m, sibling));
    }
  }
  // Highest resolution first, then the larger file: 1080 at 2 GB, 1080 at 1 GB, 720, and
  // unreadable ones last. Being stable, the sort keeps the playing variant ahead of an exact
  // equal.
  std::stable_sort(out.begin(), out.end(), [](const StreamOption& x, const StreamOption& y) {
    if (heightOf(x) != heightOf(y)) return heightOf(x) > heightOf(y);
    return x.sizeBytes > y.sizeBytes;
  });
  return out;
}

// Fetches the season lists of the other variants one after another, then rebuilds the options and
// finds the playing file among them again.
base::Task<> PlayerScreenState::loadVariants() {
  auto a = alive();
  if (!_series || !_series->catalogue || !_parts->episodes.seasonKey() || !_contentId) co_return;
  const std::string key = *_parts->episodes.seasonKey();
  const std::vector<SeasonVariant> siblings = _series->catalogue->siblingsOf(key);
  if (siblings.size() < 2) co_return;
  const StreamOption* before = current();
  // Copied as text, because the pointer from current() would not survive _options being replaced
  // below.
  const std::optional<std::string> playedKey = before ? std::optional<std::string>(before->fileKey()) : std::nullopt;
  for (const SeasonVariant& v : siblings) {
    if (_parts->episodes.keptSeason(v.key)) continue;
    std::vector<StreamEpisode> list;
    try {
      auto fetching = PremiumStreamApi::episodes(*_contentId, v.key);
      list = co_await fetching;
    } catch (...) {
      if (!a) co_return;
      // One variant that cannot be fetched is skipped and the others are still offered.
      continue;
    }
    // If the viewer changed season during the fetch, these lists no longer belong to what is
    // playing.
    if (!a || !mounted() || _parts->episodes.seasonKey() != key) co_return;
    _parts->episodes.keepSeason(v.key, std::move(list));
  }
  setState([&] {
    _options = episodeOptions();
    // Stays at the first option when the played file is not found in the new list.
    _optionIndex = 0;
    for (std::size_t i = 0; i < _options.size(); ++i) {
      if (_options[i].fileKey() == playedKey) _optionIndex = i;
    }
  });
}

// Asks the onEnded callback for the next item and plays it on the same screen. _handingOff turns
// away a second call while one is under way. No next item closes the player; a failing callback
// leaves the screen as it is.
base::Task<> PlayerScreenState::handoff() {
  auto a = alive();
  if (!config().onEnded || _handingOff) co_return;
  _handingOff = true;
  std::optional<HandoffItem> next;
  try {
    auto asking = config().onEnded(_marker);
    next = co_await asking;
  } catch (...) {
    if (a) _handingOff = false;
    co_return;
  }
  if (!a || !mounted()) co_return;
  if (!next) {
    _handingOff = false;
    closePlayer();
    co_return;
  }
  // The old item is wound up before its fields are overwritten: renewal stops first, then the
  // session is closed, and it is dropped in the update below.
  resetStallGuard();
  _parts->sessions.stopRenewing();
  _startAt = 0;
  // Makes start() ignore a stored position, so the next item plays from its beginning.
  _startOver = true;
  _parts->recorder.newItem();
  _parts->subtitles.forget();
  _parts->sessions.close("queue-handoff");
  setState([&] {
    _contentId = next->contentId;
    _title = next->title;
    _posterUrl = next->posterUrl;
    _series = next->series;
    _marker = next->marker;
    // Has to come before episodeOptions(), which reads the season and episode from these steps.
    _parts->episodes.playSeries(_series);
    _parts->sessions.drop();
    _error.reset();
    _aspect.reset();
    _errorOffline = false;
    _options = episodeOptions();
    _optionIndex = 0;
  });
  // A subtitle delay set for the previous file does not fit the next one.
  if (_parts->tracks.subDelay() != 0) co_await _parts->tracks.applySubDelay(0);
  if (!a) co_return;
  co_await start();
  if (!a) co_return;
  // Released only after start() has finished, so an end reported during the opening cannot begin
  // another hand-off.
  _handingOff = false;
  base::spawn(loadVariants());
}

}  // namespace bl
