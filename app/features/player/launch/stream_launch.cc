/*
 * Carries a press from startStream to an open player. A TV may take the title first; otherwise
 * PlayerLaunchGate runs gatedLaunch, which starts the link probe and the progress refresh, reads
 * the catalogue and picks refusalRoad, seriesRoad or filmRoad. The last two choose a file and meet
 * in play, which asks about starting over and tries HLS before the file player. One shared Launch
 * travels along, and its settle stops the caller's busy indicator. The view can vanish during a
 * wait, so the roads check gone before they go on.
 */
#include "features/player/launch/stream_launch.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/when_all.h"
#include "core/api/api_exception.h"
#include "core/api/catalogue_endpoints.h"
#include "core/api/premium_status.h"
#include "core/api/premium_stream_api.h"
#include "core/api/stream_api.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/mac_window.h"
#include "core/service_host.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/player/data/audio_language.h"
#include "features/player/launch/free_episode.h"
#include "features/player/launch/hls_handoff.h"
#include "features/player/launch/launch_file_choice.h"
#include "features/player/launch/player_launch_gate.h"
#include "platform/http/http_client.h"

namespace bl {

namespace {

// State of one press, shared through LaunchRef so that it lasts as long as a suspended road needs
// it. The settled flag lets an exit call settle without knowing whether an earlier step did.
struct Launch {
  LaunchView view;
  std::int64_t contentId = 0;
  std::string imageUrl;
  std::string title;
  StreamLaunchOptions named;
  bool settled = false;

  void settle() {
    if (settled) return;
    settled = true;
    if (named.onSettled) named.onSettled();
  }
  bool gone() const { return !view.mounted(); }

  // Settles before the view check, so the busy indicator stops even when there is no view left for
  // the snack bar. Only a fault, such as a failed load, can offer support, and only where support
  // is offered. The tap keeps its own copy of the view because it may come after the launch has
  // ended.
  void fail(const std::string& title, const std::string& detail, bool fault = false) {
    settle();
    if (gone()) return;
    const bool support = fault && LaunchHooks::supportOfferedHere();
    std::string text = tr(detail);
    if (support) text = trf("{0} {1} to contact support.", {text, LaunchHooks::tapVerb(view)});
    SnackMessage m{.title = tr(title), .kind = AppSnackKind::error, .detail = text};
    if (support) m.onTap = [v = view] { LaunchHooks::openSupport(v); };
    LaunchHooks::snackBar(view, std::move(m));
  }
};

using LaunchRef = std::shared_ptr<Launch>;

// currentContentId counts only while the party is playing. A match makes startStream skip casting
// and can let gatedLaunch go on without a catalogue.
bool partyHasTitle(std::int64_t contentId) {
  const PartySlots p = LaunchHooks::party();
  return (p.playing && p.currentContentId == contentId) || p.launchingContentId == contentId;
}

// Sets done whether the task finishes or throws, so a waiter learns that it ended but not how. The
// event is shared because this detached work can outlive the waiter.
void markDone(base::Task<> task, std::shared_ptr<base::Event> done) {
  base::spawn(base::launch([t = std::move(task), done]() mutable -> base::Task<> {
    try {
      co_await t;
    } catch (...) {
    }
    done->set();
  }));
}

// Waits for the task at most ms; it runs on by itself afterwards.
base::Task<> within(base::Task<> task, std::int64_t ms) {
  auto done = std::make_shared<base::Event>();
  markDone(std::move(task), done);
  // Timer and task set the same event, and whichever comes first ends the wait.
  base::Timer limit = base::Timer::once(ms, [done] { done->set(); });
  co_await done->wait();
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

// A failed read becomes nullopt, which callers keep apart from an empty list: the first means the
// season could not be loaded, the second that it has no episodes.
base::Task<std::optional<std::vector<StreamEpisode>>> listFor(std::int64_t contentId, std::string key) {
  try {
    auto loading = PremiumStreamApi::episodes(contentId, std::move(key));
    co_return co_await loading;
  } catch (...) {
    co_return std::nullopt;
  }
}

// The file to claim early. A zero channelId or messageId makes play skip the prewarm.
struct FirstChoice {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::int64_t sizeBytes = 0;
};

// Common end of the film and series roads. seriesRoad passes no options and no link speed, so the
// reordering below concerns films only. Whenever the list is reordered, first must be set again
// from list[0], or the early claim would be for another file than the one the player is offered
// first.
base::Task<> play(LaunchRef L, FirstChoice first, std::vector<StreamOption> options,
                  std::optional<SeriesPlayback> series, std::optional<std::int64_t> linkKbps) {
  const std::int64_t id = L->contentId;
  std::optional<std::string> savedKey;
  if (!series) {
    if (auto entry = ContinueWatching::instance().entryFor(id)) savedKey = entry->fileKey;
  }
  std::vector<StreamOption> list;
  // A saved copy that is still offered wins over the language order, so a resumed film stays in
  // the file it was watched in.
  auto moved = savedCopyFirst(options, savedKey);
  if (moved) {
    list = std::move(*moved);
    first = {list[0].channelId, list[0].messageId, list[0].sizeBytes};
  } else if (!series && options.size() >= 2) {
    // Languages matter only when there are two or more copies. The one remembered for this title
    // takes the lead, and the general preference fills in when nothing is remembered.
    auto prefsLoad = AudioLanguagePrefs::load();
    std::optional<std::string> preferred = co_await prefsLoad;
    auto memoryLoad = AudioTitleMemory::load(id);
    std::optional<std::string> remembered = co_await memoryLoad;
    list = copyInLanguageFirst(options, audioPriority(remembered ? remembered : preferred, preferred), linkKbps);
    first = {list[0].channelId, list[0].messageId, list[0].sizeBytes};
    if (L->gone()) co_return L->settle();
  } else {
    list = std::move(options);
  }
  // A key was saved but is no longer among the options. With 9:99 saved and 5:50 now first, the
  // entry is repointed to 5:50 before the player opens.
  if (savedKey && !moved && !list.empty()) {
    // The saved position follows the new first choice.
    auto moving = ContinueWatching::instance().repointFile(id, savedKey, list[0].fileKey());
    co_await moving;
    if (L->gone()) co_return L->settle();
  }
  // Both stay unset for a film, whose saved mark is then looked up by title alone.
  std::optional<std::int64_t> index;
  std::optional<std::string> key;
  if (series) {
    index = static_cast<std::int64_t>(series->index);
    key = series->seasonKey;
  }
  auto asking = askStartOver(L->view, id, index, key, L->title);
  const bool startOver = co_await asking;
  if (L->gone()) co_return L->settle();

  // series and list are moved from here; after this, read only target and first.
  HlsTarget target{.view = L->view,
                   .contentId = id,
                   .title = L->title,
                   .posterUrl = L->imageUrl,
                   .series = std::move(series),
                   .options = std::move(list),
                   .startOver = startOver,
                   .linkKbps = linkKbps};
  auto offering = HlsHandoff::start(target);
  if (co_await offering) co_return L->settle();
  if (L->gone()) co_return L->settle();
  // A free episode run stops short of the file player. A refusal already recorded is kept; none is
  // filled in only where there is no other.
  if (FreeEpisode::current) {
    if (!FreeEpisode::refusal) FreeEpisode::refusal = FreeRefusal::none;
    co_return L->settle();
  }
  // A stream-only party has no file player to fall back on. Settling comes first because the sheet
  // is awaited and would keep the busy indicator running.
  if (LaunchHooks::party().streamOnly) {
    L->settle();
    if (PlayerLaunchGate::opened()) {
      auto sheet = LaunchHooks::showPartyNotHereSheet(L->view);
      co_await sheet;
    }
    co_return;
  }
  // Claims the session while the player is still opening, so that the player can take the claim
  // over.
  if (first.channelId != 0 && first.messageId != 0) {
    StreamApi::prewarm({.channelId = first.channelId,
                        .contentId = id,
                        .messageId = first.messageId,
                        .sizeBytes = first.sizeBytes,
                        .title = L->title});
    LaunchHooks::warmCache();
  }
  // A catch handler cannot contain co_await, so the exception is kept, the prewarm is dropped on
  // both paths, and only then is the failure rethrown.
  std::exception_ptr failure;
  try {
    auto opening = HlsHandoff::openFilePlayer(target, startOver);
    co_await opening;
  } catch (...) {
    failure = std::current_exception();
  }
  auto dropping = StreamApi::dropPrewarm();
  co_await dropping;
  if (failure) std::rethrow_exception(failure);
}

// Handles a 401 or 403 from the catalogue; the order of checks decides who sees what. A free
// episode run only records the reason, a party value of "alone" needs no open gate, and "hls_only"
// gets its own sheet. Any other value, or none, opens the Premium page.
base::Task<> refusalRoad(LaunchRef L, ApiException refusal) {
  L->settle();
  if (L->gone()) co_return;
  if (FreeEpisode::current) {
    FreeEpisode::refusal = FreeRefusal::premium;
    co_return;
  }
  const std::optional<std::string> party = refusal.party();
  if (party == "alone") {
    LaunchHooks::partyWaiting();
    co_return;
  }
  if (!PlayerLaunchGate::opened()) co_return;
  if (party == "hls_only") {
    auto sheet = LaunchHooks::showPartyNoStream(L->view);
    co_await sheet;
    co_return;
  }
  PremiumUnlock unlock{.title = L->title, .posterUrl = L->named.unlockPosterUrl.value_or(L->imageUrl)};
  auto opening = LaunchHooks::openPremium(L->view, std::move(unlock));
  co_await opening;
}

// Chooses the season, then the episode, and hands both to play. An index means something only
// within one season's list, so once episodes is loaded, a change of key must replace the list and
// the index as well.
base::Task<> seriesRoad(LaunchRef L, std::shared_ptr<const SeriesCatalogue> cat) {
  const std::int64_t id = L->contentId;
  const StreamLaunchOptions& n = L->named;
  std::optional<ContinueEntry> entry = ContinueWatching::instance().entryFor(id);
  // A place saved under a "local:" season or in the extras is dropped, and the launch goes on as
  // if nothing were saved.
  if (entry &&
      ((entry->seasonKey && startsWith(*entry->seasonKey, "local:")) || resumeIsInExtras(*cat, entry->seasonKey))) {
    entry.reset();
  }
  const std::optional<std::string> entryKey = entry ? entry->seasonKey : std::nullopt;
  const std::optional<std::string> entryLabel = entry ? entry->episodeLabel : std::nullopt;
  const std::optional<std::int64_t> entryIndex = entry ? entry->episodeIndex : std::nullopt;
  const std::optional<std::string> entryFile = entry ? entry->fileKey : std::nullopt;

  auto season = seriesLaunchSeason(*cat, n.seasonKey, entryKey, entryLabel);
  if (!season) co_return L->fail("Nothing to stream", "This series isn't available yet.");
  std::string key = season->key;
  // False when the season that came back is not the one requested. The caller's episodeIndex is
  // then ignored, since it counted within another list.
  const bool asked = n.seasonKey && *n.seasonKey == key;
  const bool moved = season->rekeyed && entry.has_value();
  // The saved season was neither found nor rekeyed, and the caller did not name this one. Playing
  // it anyway would take the viewer away from the saved place without a word.
  if (!asked && !moved && entryKey && *entryKey != key) {
    co_return L->fail("Saved season unavailable", "Choose a season and episode to continue.");
  }

  std::optional<std::vector<StreamEpisode>> episodes;
  std::optional<std::size_t> movedIndex, englishIndex, switchedIndex;
  // With a place saved in this season, the other language is used only if its list loads and holds
  // an episode matching the saved label; otherwise nothing changes. Without a saved place there is
  // no episode to match, so changing the key to the English season is enough.
  if (AppEdition::amharic && !asked && !moved) {
    auto wanting = wantsAmharic(id);
    const bool wants = co_await wanting;
    if (L->gone()) co_return L->settle();
    if (entryKey == key) {
      auto other = wants ? amharicSeasonFor(*cat, key) : englishSeasonKey(*cat, key);
      if (other) {
        auto loading = listFor(id, *other);
        auto list = co_await loading;
        if (list) {
          if (auto found = seriesRekeyedEpisodeIndex(*list, std::nullopt, entryLabel)) {
            key = *other;
            episodes = std::move(list);
            switchedIndex = found;
          }
        }
      }
    } else if (!entry && !wants) {
      if (auto english = englishSeasonKey(*cat, key)) key = *english;
    }
  }
  // The requested index belongs to the named season, so that list is loaded first to turn the
  // index into a label. The label is then looked up in the English list, where the same episode
  // may sit at another index. An index out of range, a failed load or no match keeps the named
  // season.
  if (AppEdition::amharic && asked && n.episodeIndex && !moved) {
    auto wanting = wantsAmharic(id);
    const bool wants = co_await wanting;
    if (L->gone()) co_return L->settle();
    auto english = wants ? std::nullopt : englishSeasonKey(*cat, key);
    if (english) {
      auto loading = listFor(id, key);
      auto own = co_await loading;
      if (own && *n.episodeIndex >= 0 && static_cast<std::size_t>(*n.episodeIndex) < own->size()) {
        auto englishLoad = listFor(id, *english);
        auto theirs = co_await englishLoad;
        if (theirs) {
          const std::string label = (*own)[static_cast<std::size_t>(*n.episodeIndex)].label;
          if (auto found = seriesRekeyedEpisodeIndex(*theirs, std::nullopt, label)) {
            key = *english;
            episodes = std::move(theirs);
            englishIndex = found;
          }
        }
      }
    }
  }
  // Already filled if one of the language switches above took place.
  if (!episodes) {
    auto loading = listFor(id, key);
    episodes = co_await loading;
    if (!episodes) co_return L->fail("Could not load this season", "Try again in a moment.", true);
  }
  // The season that replaced the saved one may not hold the saved episode, so its sibling variants
  // are searched before giving up.
  if (moved) {
    movedIndex = seriesRekeyedEpisodeIndex(*episodes, entryFile, entryLabel);
    if (!movedIndex) {
      std::vector<std::string> keys;
      std::vector<base::Task<std::optional<std::vector<StreamEpisode>>>> loads;
      for (const SeasonVariant& v : cat->siblingsOf(key)) {
        if (v.key == key) continue;
        // keys and loads grow together, so lists[i] later belongs to keys[i].
        keys.push_back(v.key);
        loads.push_back(listFor(id, v.key));
      }
      auto all = base::whenAll(std::move(loads));
      auto lists = co_await all;
      bool anyFailed = false;
      for (std::size_t i = 0; i < lists.size(); ++i) {
        if (!lists[i]) {
          anyFailed = true;
          continue;
        }
        if (auto found = seriesRekeyedEpisodeIndex(*lists[i], entryFile, entryLabel)) {
          key = keys[i];
          episodes = std::move(lists[i]);
          movedIndex = found;
          break;
        }
      }
      if (!movedIndex) {
        // The episode may be in the list that failed to load, so the viewer is told to try again.
        // Only when all lists were read is it reported as unavailable.
        if (anyFailed) co_return L->fail("Could not load this season", "Try again in a moment.", true);
        co_return L->fail(entryFile ? "Saved file unavailable" : "Saved episode unavailable",
                          "Choose an episode from the season list to continue.");
      }
    }
  }
  if (episodes->empty()) co_return L->fail("Nothing to stream", "This season has no episodes yet.");
  if (L->gone()) co_return L->settle();
  // There is an episode to play, so the busy indicator can stop. From here a plain co_return is
  // enough when the view is gone.
  L->settle();

  std::size_t index =
      seriesLaunchIndex(episodes->size(), asked ? n.episodeIndex : std::nullopt, entryIndex, entryKey, key);
  // The season is unchanged, but its list may have been reordered, so the saved index could now
  // point at another episode. The file key is tried first, then the label in case the file was
  // replaced.
  if (!asked && entry && entryKey == key && entryFile) {
    auto found = seriesRekeyedEpisodeIndex(*episodes, entryFile, std::nullopt);
    if (!found) found = seriesRekeyedEpisodeIndex(*episodes, std::nullopt, entryLabel);
    if (!found) co_return L->fail("Saved file unavailable", "Choose an episode from the season list to continue.");
    index = *found;
    auto following = followMovedEpisode(id, *entry, (*episodes)[index], index, key);
    co_await following;
  }
  // At most one of the three is set: movedIndex needs moved, the other two need it false, and
  // asked separates those.
  if (movedIndex) {
    index = *movedIndex;
  } else if (englishIndex) {
    index = *englishIndex;
  } else if (switchedIndex) {
    index = *switchedIndex;
    // play looks up the saved place by the new index and key, so the entry has to be moved there
    // first.
    if (entryIndex) {
      auto rekeying =
          ContinueWatching::instance().rekey(id, entryIndex, entryKey, static_cast<std::int64_t>(index), key);
      co_await rekeying;
    }
    if (entryFile) {
      auto repointing = ContinueWatching::instance().repointFile(id, entryFile, episodeFileKey((*episodes)[index]));
      co_await repointing;
    }
    if (L->gone()) co_return;
  }
  // The saved season key has left the catalogue. The entry follows only if the chosen episode is
  // the saved one, by file key or, without one, by label; otherwise its position would end up on a
  // different episode.
  if (entryKey && entryIndex && *entryKey != key && !cat->variant(*entryKey)) {
    const StreamEpisode& at = (*episodes)[index];
    const bool same = entryFile ? episodeFileKey(at) == *entryFile : at.label == entryLabel.value_or("");
    if (same) {
      auto rekeying =
          ContinueWatching::instance().rekey(id, entryIndex, entryKey, static_cast<std::int64_t>(index), key);
      co_await rekeying;
      if (L->gone()) co_return;
    }
  }
  const StreamEpisode& chosen = (*episodes)[index];
  FirstChoice first{chosen.channelId, chosen.messageId, chosen.sizeBytes};
  SeriesPlayback series{.catalogue = cat, .seasonKey = key, .episodes = std::move(*episodes), .index = index};
  auto playing = play(L, first, {}, std::move(series), std::nullopt);
  co_await playing;
}

// Prefers the title's files and falls back on the catalogue's candidates when none can be
// streamed. movie may be null, and then only the files count.
base::Task<> filmRoad(LaunchRef L, std::shared_ptr<const MovieCatalogue> movie,
                      base::Task<std::optional<std::int64_t>> linkTask) {
  const std::int64_t id = L->contentId;
  const std::optional<std::int64_t> runtime = L->named.runtimeMinutes;
  std::optional<std::int64_t> linkKbps = co_await linkTask;
  std::vector<ApiFile> files;
  // A failed read is the same as no files here: the candidates still get their turn.
  try {
    auto fetching = fetchFiles(id);
    files = co_await fetching;
  } catch (...) {
  }
  std::vector<ApiFile> ordered = filmStreamOrder(files, linkKbps, runtime);
  std::vector<StreamOption> options;
  if (!ordered.empty()) {
    if (L->gone()) co_return L->settle();
    L->settle();
    for (const ApiFile& f : ordered) options.push_back(StreamOption::fromFile(f, runtime));
  } else {
    std::vector<StreamCandidate> candidates;
    if (movie) candidates = budgetedCandidates(rankedCandidates(movie->candidates, runtime), linkKbps);
    if (candidates.empty()) {
      L->settle();
      if (!L->gone()) {
        SnackMessage m{.kind = AppSnackKind::error};
        // Files exist but none passed filmStreamOrder, so Download is still worth suggesting.
        if (!files.empty()) {
          m.title = tr("Not available to stream");
          m.detail = tr("This title can only be downloaded. Try Download instead.");
        } else {
          m.title = tr("Nothing to stream");
          m.detail = tr("No streamable file for this title.");
        }
        LaunchHooks::snackBar(L->view, std::move(m));
      }
      co_return;
    }
    L->settle();
    for (const StreamCandidate& c : candidates) options.push_back(StreamOption::fromCandidate(c));
  }
  // options cannot be empty here, because the branch without files or candidates has returned.
  FirstChoice first{options[0].channelId, options[0].messageId, options[0].sizeBytes};
  auto playing = play(L, first, std::move(options), std::nullopt, linkKbps);
  co_await playing;
}

// Probe and refresh begin before the catalogue read so that the waits overlap. Refusals are
// handled before the wait for the refresh, which a viewer who is turned away does not need. Saved
// places are loaded last, after the refresh has ended or run out of time.
base::Task<> gatedLaunch(LaunchRef L) {
  const std::int64_t id = L->contentId;
  const StreamLaunchOptions& n = L->named;
  base::Task<std::optional<std::int64_t>> linkTask = estimateLinkKbps();
  auto refreshed = std::make_shared<base::Event>();
  // A named season skips the refresh, and its event is set at once so the later wait passes.
  // Otherwise the launch waits for it no longer than 3000 ms.
  if (!n.seasonKey) {
    markDone(within(PlaybackProgressSync::instance().refresh(), 3000), refreshed);
  } else {
    refreshed->set();
  }
  // Cleared first, so a launch without a catalogue does not pass on the flag of the one before.
  LaunchAdaptive::value = false;

  std::shared_ptr<StreamCatalogue> catalogue;
  std::optional<ApiException> refusal;
  try {
    auto reading = PremiumStreamApi::catalogue(id);
    catalogue = co_await reading;
  } catch (const ApiException& e) {
    // Other failures leave catalogue null, and the launch goes on as a film from its files unless
    // a stream-only party stops it.
    if (e.status() == 401 || e.status() == 403) refusal = e;
  } catch (...) {
  }
  if (refusal) {
    auto road = refusalRoad(L, *refusal);
    co_await road;
    co_return;
  }
  if (catalogue) LaunchAdaptive::value = catalogue->adaptive;

  const PartySlots party = LaunchHooks::party();
  if (!catalogue && party.streamOnly) {
    // Only a film the party already has may go on without a catalogue: no season named, the title
    // matching, and nothing episodic playing.
    const bool goOn = !n.seasonKey && partyHasTitle(id) && !party.currentEpisodic;
    if (!goOn) {
      L->settle();
      if (!L->gone() && PlayerLaunchGate::opened()) LaunchHooks::showPartyStreamFailed(L->view);
      co_return;
    }
  }
  if (L->gone()) co_return L->settle();
  co_await refreshed->wait();
  if (L->gone()) co_return L->settle();
  // The saved places are read from here on.
  auto loading = ContinueWatching::instance().load();
  co_await loading;
  if (L->gone()) co_return L->settle();

  // A null catalogue fails this cast too and takes the film road.
  if (auto series = std::dynamic_pointer_cast<SeriesCatalogue>(catalogue)) {
    auto road = seriesRoad(L, series);
    co_await road;
  } else {
    auto road = filmRoad(L, std::dynamic_pointer_cast<MovieCatalogue>(catalogue), std::move(linkTask));
    co_await road;
  }
}

}  // namespace

// Casting comes first, and a TV that takes the title ends the launch. It is skipped when the party
// has this title or a free episode run is under way.
base::Task<> startStream(LaunchView view, std::int64_t contentId, std::string imageUrl, std::string title,
                         StreamLaunchOptions options) {
  auto L = std::make_shared<Launch>(
      Launch{.view = view, .contentId = contentId, .imageUrl = imageUrl, .title = title, .named = std::move(options)});
  if (!partyHasTitle(contentId) && !FreeEpisode::current) {
    // An unlockPosterUrl that is set but empty also falls back to imageUrl.
    const std::string poster =
        L->named.unlockPosterUrl && !L->named.unlockPosterUrl->empty() ? *L->named.unlockPosterUrl : imageUrl;
    CastRequest request{.contentId = contentId,
                        .posterUrl = poster,
                        .title = title,
                        .seasonKey = L->named.seasonKey,
                        .episodeIndex = L->named.episodeIndex};
    auto casting = LaunchHooks::castStream(view, std::move(request));
    if (co_await casting) {
      L->settle();
      co_return;
    }
  }
  bool ran = false;
  try {
    auto gated = PlayerLaunchGate::run([L]() { return gatedLaunch(L); }, view.aliveCheck());
    ran = co_await gated;
  } catch (...) {
    L->settle();
    throw;
  }
  // The gate turned the launch away, as it does a second press during the first. gatedLaunch did
  // not run, so the indicator has to be stopped here.
  if (!ran) L->settle();
}

// Bits per millisecond equal kilobits per second: 1,333,333 bytes in 1000 ms are 10,666,664 bits,
// or 10,666 kbps after integer division. Refusing less than 1 ms also rules out dividing by zero.
std::optional<std::int64_t> linkKbpsOf(std::int64_t bytes, std::int64_t elapsedMs) {
  if (bytes < 32768 || elapsedMs < 1) return std::nullopt;
  return bytes * 8 / elapsedMs;
}

base::Task<std::optional<std::int64_t>> estimateLinkKbps() {
  constexpr std::int64_t kLimitMs = 2500;
  platform::HttpClient client({.limits = {.connectMs = kLimitMs}});
  const std::int64_t start = base::clock().nowMs();
  std::int64_t bytes = 0;
  try {
    platform::Request request{.url = siteRoot() + "/app/probe.bin",
                              .limits = {.connectMs = kLimitMs, .headMs = kLimitMs}};
    auto sending = client.send(request);
    platform::Response response = co_await sending;
    // The body gets only what the headers left of the limit: headers after 900 ms leave 1600 ms.
    // max keeps the delay from going negative.
    const std::int64_t left = std::max<std::int64_t>(0, kLimitMs - (base::clock().nowMs() - start));
    base::Timer cut = base::Timer::once(left, [&response] { response.close(); });
    try {
      for (;;) {
        auto reading = response.next();
        std::optional<std::string> chunk = co_await reading;
        if (!chunk) break;
        bytes += static_cast<std::int64_t>(chunk->size());
      }
    } catch (const platform::HttpError& e) {
      // Closing the response at the limit surfaces as cancelled, and the bytes read so far still
      // make a measurement. Other errors discard it.
      if (e.kind() != platform::HttpFailure::cancelled) throw;
    }
  } catch (...) {
    client.abortAll();
    co_return std::nullopt;
  }
  client.abortAll();
  // The time includes connecting and waiting for headers, so the estimate comes out below the pure
  // transfer rate.
  co_return linkKbpsOf(bytes, base::clock().nowMs() - start);
}

// Series are left out because seriesRoad does not read the files answer. The result is dropped and
// errors are ignored, as filmRoad fetches again.
base::Task<> prefetchStreamCatalogue(std::int64_t contentId, bool series) {
  if (series || !PremiumStatus::instance().premium()) co_return;
  try {
    auto fetching = fetchFiles(contentId);
    co_await fetching;
  } catch (...) {
  }
}

// Returning nullopt instead of an unchanged list tells play that the saved file is gone. The
// others keep their order: with 5:60 saved, 5:50, 5:60, 5:70 becomes 5:60, 5:50, 5:70. Further
// options with the same key are left out.
std::optional<std::vector<StreamOption>> savedCopyFirst(const std::vector<StreamOption>& options,
                                                        const std::optional<std::string>& fileKey) {
  if (!fileKey) return std::nullopt;
  auto it =
      std::find_if(options.begin(), options.end(), [&](const StreamOption& o) { return o.fileKey() == *fileKey; });
  if (it == options.end()) return std::nullopt;
  std::vector<StreamOption> out{*it};
  for (const StreamOption& o : options) {
    if (o.fileKey() != *fileKey) out.push_back(o);
  }
  return out;
}

// Takes seconds. 5700 of 6000 leaves 300 s and says about 5 minutes; a position past the end gives
// no positive minutes and uses the shorter text.
std::optional<StartOverQuestion> startOverQuestion(std::int64_t position, std::int64_t duration,
                                                   const std::string& title) {
  if (duration <= 0 || position <= 0) return std::nullopt;
  // Exact: 95 % asks, 94.9 % does not.
  if (position * 100 < duration * 95) return std::nullopt;
  // Halves go to the even minute: 30 s left is under a minute, 90 s is 2 minutes.
  const auto minutes = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(duration - position) / 60.0));
  StartOverQuestion q{.title = tr("You're near the end"), .startOver = tr("Start over"), .resume = tr("Resume")};
  if (minutes > 0) {
    q.text = trf("About {0} minute{1} of {2} is left. Carry on from there, or start it again from the beginning?",
                 {minutes, minutes == 1 ? "" : "s", title});
  } else {
    q.text =
        trf("Less than a minute of {0} is left. Carry on from there, or start it again from the beginning?", {title});
  }
  return q;
}

// False also covers no saved mark, a view that is gone and a place not near the end; in all of
// them the player resumes.
base::Task<bool> askStartOver(LaunchView view, std::int64_t contentId, std::optional<std::int64_t> episodeIndex,
                              std::optional<std::string> seasonKey, std::string title) {
  auto mark = ContinueWatching::instance().markFor(contentId, episodeIndex, seasonKey);
  if (!mark || !view.mounted()) co_return false;
  auto question = startOverQuestion(mark->position, mark->duration, title);
  if (!question) co_return false;
  auto asking = LaunchHooks::askStartOver(view, std::move(*question));
  co_return co_await asking;
}

}  // namespace bl
