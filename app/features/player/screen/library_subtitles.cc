/*
 * Decides which library subtitle loads by itself when a file opens, and carries out the viewer's
 * own pick. On a local file opened() first lets fromKept() show a copy kept beside it, then asks
 * the service, and afterKept() decides whether something better takes over. With no kept copy
 * loaded, autoLoad() runs choose() and then load(). An opening with a content id takes a new
 * _generation, which the automatic path compares after slow calls to drop work for an item that no
 * longer plays. pick() checks its track against the current listing instead.
 */
#include "features/player/screen/library_subtitles.h"

#include <algorithm>

#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "features/player/data/playback_env.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/screen/screen_hooks.h"
#include "features/player/screen/track_choice.h"
#include "features/player/sheets/track_labels.h"
#include "platform/video/player.h"

namespace bl {

using platform::video::SubtitleTrack;

base::Slot<std::vector<CatalogueSubTrack>(std::string)> PlayerScreenHooks::keptSubtitles{
    "PlayerScreenHooks.keptSubtitles"};
base::Slot<base::Task<bool>(std::string, std::string, std::string, bool)> PlayerScreenHooks::keepSubtitle{
    "PlayerScreenHooks.keepSubtitle"};

namespace {

SubtitleTrack textTrackOf(const CatalogueSubTrack& track, std::string vtt) {
  return SubtitleTrack::fromData(std::move(vtt), track.label, track.language);
}

std::vector<std::string> languagesOf(const std::vector<SubtitleTrack>& tracks) {
  std::vector<std::string> out;
  for (const SubtitleTrack& t : tracks) out.push_back(t.language);
  return out;
}

// Keeps order and length, so the index choose() gets from these languages is also the index of the
// track.
std::vector<std::string> languagesOf(const std::vector<CatalogueSubTrack>& tracks) {
  std::vector<std::string> out;
  for (const CatalogueSubTrack& t : tracks) out.push_back(t.language);
  return out;
}

}  // namespace

void LibrarySubtitles::list(std::vector<CatalogueSubTrack> tracks) {
  _listed = std::move(tracks);
  _host.changed();
}

// Picture subtitles are left out, so choose() treats a file that has only those as one without
// text.
std::vector<SubtitleTrack> LibrarySubtitles::fileTextTracks() {
  std::vector<SubtitleTrack> out;
  for (const SubtitleTrack& t : _host.player().state().tracks.subtitle) {
    if (t.isReal() && !isPictureSubtitle(t)) out.push_back(t);
  }
  return out;
}

// "S02E03" gives season 2, episode 3. A label such as "Special" gives none with known false, and
// opened() then asks for nothing. No label outside a local series gives none with known true, and
// the title is asked for without numbers.
std::optional<SeasonEpisode> LibrarySubtitles::coordinates(bool& known) const {
  known = true;
  std::optional<std::string> label = _host.seriesEpisodeLabel();
  if (!label) label = _host.localEpisodeLabel();
  if (label) {
    std::optional<SeasonEpisode> parsed = parseEpisodeLabel(*label);
    known = parsed.has_value();
    return parsed;
  }
  if (_host.localSeries()) known = false;
  return std::nullopt;
}

base::Task<> LibrarySubtitles::opened() {
  auto a = _alive.guard();
  const std::optional<std::int64_t> content = _host.contentId();
  if (!content) co_return;
  const std::int64_t contentId = *content;
  // Taken before the first wait, so a kept copy that this opening adds is not counted as the
  // file's own text.
  const std::vector<SubtitleTrack> fileText = fileTextTracks();
  // From here on, an earlier opening that still waits finds itself gone at its next check.
  const int generation = ++_generation;
  bool known = true;
  const std::optional<SeasonEpisode> at = coordinates(known);
  if (!known) co_return;

  std::optional<CatalogueSubTrack> keptLoaded;
  std::optional<SubtitleTrack> keptRow;
  if (_host.isLocal() && _host.playingPath()) {
    // keptRow is filled through a reference. It lives in this coroutine's frame, which outlasts
    // the awaited call.
    auto fromKeptCopy = fromKept(contentId, fileText, generation, keptRow);
    keptLoaded = co_await fromKeptCopy;
    // The guard is tested before gone(), because gone() reads members of an object that may have
    // been destroyed during the wait.
    if (!a || gone(generation)) co_return;
    // The lookup can match the local file to one of the service's, so libraryFile() is read only
    // after it has ended.
    auto looked = _host.markersLooked();
    co_await looked;
    if (!a || gone(generation)) co_return;
  }

  const std::optional<FileRef> file = _host.libraryFile();
  std::optional<int> episodeNo, seasonNo;
  if (at) {
    episodeNo = static_cast<int>(at->episode);
    seasonNo = static_cast<int>(at->season);
  }
  std::vector<CatalogueSubTrack> library;
  // A failed listing leaves the vector empty and ends the opening like an empty answer does. Kept
  // copies already listed stay listed.
  try {
    auto listing = fetchCatalogueSubTracks(contentId, episodeNo, file, seasonNo);
    library = co_await listing;
  } catch (...) {
  }
  if (!a || gone(generation) || library.empty()) co_return;
  list(library);

  if (!keptLoaded) {
    auto loading = autoLoad(contentId, library, fileText, generation, file, {});
    co_await loading;
    co_return;
  }
  auto settling = afterKept(contentId, *keptLoaded, keptRow, std::move(library), fileText, file, generation);
  co_await settling;
}

// The copies kept beside a download show first, once the file knows its length.
base::Task<std::optional<CatalogueSubTrack>> LibrarySubtitles::fromKept(std::int64_t contentId,
                                                                        std::vector<SubtitleTrack> fileText,
                                                                        int generation,
                                                                        std::optional<SubtitleTrack>& keptRow) {
  auto a = _alive.guard();
  std::vector<CatalogueSubTrack> kept = PlayerScreenHooks::keptSubtitles(*_host.playingPath());
  if (kept.empty()) co_return std::nullopt;
  list(kept);
  // Waits at most 20 times 250 ms, 5 seconds, since choose() filters tracks by the length. If it
  // is still unknown then, loading goes on anyway.
  for (int i = 0; i < 20 && _host.player().state().duration <= 0; ++i) {
    co_await base::delay(250);
    if (!a || gone(generation)) co_return std::nullopt;
  }
  // The callback notes which player row the copy landed as. afterKept() needs it to tell whether
  // that copy is still the one showing.
  auto loading = autoLoad(contentId, std::move(kept), std::move(fileText), generation, std::nullopt,
                          [&keptRow](const SubtitleTrack& row) { keptRow = row; });
  std::optional<CatalogueSubTrack> loaded = co_await loading;
  co_return loaded;
}

// A kept copy showed and the library answered: another language the rules prefer, or a synced copy, takes its place.
base::Task<> LibrarySubtitles::afterKept(std::int64_t contentId, CatalogueSubTrack kept,
                                         std::optional<SubtitleTrack> keptRow, std::vector<CatalogueSubTrack> library,
                                         std::vector<SubtitleTrack> fileText, std::optional<FileRef> file,
                                         int generation) {
  auto a = _alive.guard();
  std::vector<CatalogueSubTrack> withKept = {kept};
  withKept.insert(withKept.end(), library.begin(), library.end());
  auto choosing = choose(contentId, withKept, fileText, generation);
  const std::optional<CatalogueSubTrack> chosen = co_await choosing;
  if (!a || gone(generation)) co_return;
  // The kept copy competes with the library's tracks here. A winner in the kept copy's own
  // language changes nothing at this point; only the synced check below can still replace it.
  if (chosen && !sameCatalogueLanguage(chosen->language, kept.language)) {
    auto loading = load(contentId, *chosen, generation, file, {}, std::nullopt);
    co_await loading;
    co_return;
  }
  const bool keptShows = keptRow && _host.player().state().track.subtitle.id == keptRow->id;
  // A synced copy takes over only from an unsynced one, for a known service file, and while the
  // kept row still shows. Otherwise it would override a subtitle chosen in the meantime.
  if (kept.synced.value_or(false) || !file || !keptShows) co_return;
  const std::string language = subtitleLanguageBase(kept.language);
  for (const CatalogueSubTrack& t : library) {
    if (t.synced.value_or(false) && !t.onDemand && subtitleLanguageBase(t.language) == language) {
      auto loading = load(contentId, t, generation, file, {}, keptRow);
      co_await loading;
      co_return;
    }
  }
}

// The rules run in order and the first that decides wins: captions turned off by the viewer, the
// title's remembered language, the Amharic audio case, the preferred languages, and last a general
// pick for files without text.
base::Task<std::optional<CatalogueSubTrack>> LibrarySubtitles::choose(std::int64_t contentId,
                                                                      std::vector<CatalogueSubTrack> tracks,
                                                                      std::vector<SubtitleTrack> fileText,
                                                                      int generation) {
  auto a = _alive.guard();
  const TrackChoice& picked = _host.trackChoice();
  if (picked.captionsOffByViewer()) co_return std::nullopt;
  // The player gives the length in seconds; it is passed on in milliseconds.
  const std::vector<CatalogueSubTrack> candidates =
      catalogueSubsThatFit(tracks, _host.player().state().duration * 1000);
  std::optional<std::string> choice;
  try {
    choice = co_await CatalogueSubChoice::load(contentId);
  } catch (...) {
  }
  if (!a || gone(generation)) co_return std::nullopt;
  // A remembered language wins even over the file's own text. When no fitting track has it, the
  // rules below decide, as they do when the choice could not be read.
  if (choice) {
    const std::string wanted = subtitleLanguageBase(*choice);
    for (const CatalogueSubTrack& t : candidates) {
      if (subtitleLanguageBase(t.language) == wanted) co_return t;
    }
  }
  if (amharicEdition() && !picked.subtitleToCarry() && picked.audioLanguageNow() == "amh") co_return std::nullopt;
  const std::vector<std::string>& languages = picked.subtitleLanguages();
  // A library subtitle never displaces a file track of an equal or better language.
  const int index = pickByLanguage(languagesOf(candidates), languages);
  if (index >= 0) {
    const CatalogueSubTrack& t = candidates[static_cast<std::size_t>(index)];
    // A lower rank is better and a tie keeps the file's track: rank 0 against 1 loads the
    // library's, 1 against 1 does not.
    if (bestLanguageRank({t.language}, languages) < bestLanguageRank(languagesOf(fileText), languages)) co_return t;
  }
  if (fileText.empty()) co_return bl::pickCatalogueSub(candidates);
  co_return std::nullopt;
}

base::Task<std::optional<CatalogueSubTrack>> LibrarySubtitles::autoLoad(std::int64_t contentId,
                                                                        std::vector<CatalogueSubTrack> tracks,
                                                                        std::vector<SubtitleTrack> fileText,
                                                                        int generation, std::optional<FileRef> file,
                                                                        SubtitleLandedAs landedAs) {
  auto a = _alive.guard();
  auto choosing = choose(contentId, std::move(tracks), std::move(fileText), generation);
  const std::optional<CatalogueSubTrack> chosen = co_await choosing;
  if (!chosen || !a || gone(generation)) co_return std::nullopt;
  auto loading = load(contentId, *chosen, generation, file, std::move(landedAs), std::nullopt);
  std::optional<CatalogueSubTrack> loaded = co_await loading;
  co_return loaded;
}

// Returns the track only once the player has taken it. A failed fetch, a newer opening or a
// refused add all give none, which opened() takes as no kept copy loaded.
base::Task<std::optional<CatalogueSubTrack>> LibrarySubtitles::load(std::int64_t contentId, CatalogueSubTrack track,
                                                                    int generation, std::optional<FileRef> file,
                                                                    SubtitleLandedAs landedAs,
                                                                    std::optional<SubtitleTrack> replacing) {
  auto a = _alive.guard();
  std::optional<std::string> vtt;
  try {
    auto fetching = fetchCatalogueSubVtt(contentId, track.key, file);
    vtt = co_await fetching;
  } catch (...) {
  }
  if (!a || gone(generation) || !vtt) co_return std::nullopt;
  // The copy is kept before the track is added, so it is stored even if the player then refuses
  // it.
  auto keeping = keepForOffline(track, *vtt, file, std::nullopt);
  co_await keeping;
  if (!a || !_host.mounted()) co_return std::nullopt;
  SubtitleAddOptions options{.fromLibrary = true, .landedAs = std::move(landedAs), .replacing = std::move(replacing)};
  auto adding = _host.addedSubtitles().add(textTrackOf(track, *vtt), std::move(options));
  const std::optional<std::string> failed = co_await adding;
  if (failed) co_return std::nullopt;
  co_return track;
}

base::Task<> LibrarySubtitles::keepForOffline(CatalogueSubTrack track, std::string vtt, std::optional<FileRef> file,
                                              std::optional<std::string> askedFor) {
  const std::optional<std::string> path = _host.playingPath();
  if (!_host.isLocal() || !path || track.key.starts_with("file:")) co_return;
  // pick() passes the path from before its fetch, so text fetched for one episode is not stored
  // beside another. load() passes none, having just checked the generation.
  if (askedFor && askedFor != path) co_return;  // the viewer moved to another episode meanwhile
  const std::optional<std::string> label = _host.localEpisodeLabel();
  // In a local series, a file whose label gives no season and number gets no copy.
  if (_host.localSeries() && !(label && parseEpisodeLabel(*label))) co_return;
  // The synced mark is stored only when the text was fetched for a known service file; without one
  // the copy is stored as not synced.
  const bool synced = file.has_value() && track.synced.value_or(false);
  // Keeping is optional: if it fails, the subtitle still shows.
  try {
    auto keeping = PlayerScreenHooks::keepSubtitle(*path, track.language, std::move(vtt), synced);
    co_await keeping;
  } catch (...) {
  }
}

base::Task<std::optional<std::string>> LibrarySubtitles::pick(CatalogueSubTrack track) {
  auto a = _alive.guard();
  const std::optional<std::int64_t> contentId = _host.contentId();
  if (!contentId) co_return tr("This title has no library id.");
  // Asked again after the fetch, since a new opening may have replaced the listing, or clear()
  // emptied it, while the text was on its way.
  const auto listed = [&] {
    return std::any_of(_listed.begin(), _listed.end(), [&](const CatalogueSubTrack& t) { return t.key == track.key; });
  };
  const char* changed = "That subtitle list has changed. Open the panel again.";
  if (!listed()) co_return std::string(changed);
  const std::optional<std::string> askedFor = _host.playingPath();
  const std::optional<FileRef> file = _host.libraryFile();
  auto fetching = fetchCatalogueSubVtt(*contentId, track.key, file);
  std::optional<std::string> vtt = co_await fetching;
  if (!vtt) co_return tr("Could not fetch that subtitle. Try again.");
  // Comes before the second listed(), which reads this object's listing. A closed screen gives no
  // error text.
  if (!a || !_host.mounted()) co_return std::nullopt;
  if (!listed()) co_return std::string(changed);
  auto keeping = keepForOffline(track, *vtt, file, askedFor);
  co_await keeping;
  if (!a || !_host.mounted()) co_return std::nullopt;
  SubtitleAddOptions options{.fromLibrary = true};
  auto adding = _host.addedSubtitles().add(textTrackOf(track, *vtt), std::move(options));
  std::optional<std::string> failed = co_await adding;
  // Only a pick that was added is remembered. Its language is what choose() looks for first at the
  // title's next opening, so a failed pick leaves the earlier choice in place.
  if (failed || !a) co_return failed;
  auto saving = CatalogueSubChoice::save(*contentId, track.language);
  co_await saving;
  co_return std::nullopt;
}

}  // namespace bl
