// Subtitles of the service's library: each opening lists them, loads one by
// itself when the rules choose it (a kept copy first on a download), the
// viewer's pick loads one, and a copy is kept beside a downloaded file.
#include "core/i18n/tr.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/playback_env.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/screen/screen_hooks.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "features/player/screen/track_rules.h"

namespace bl {

using platform::video::SubtitleTrack;

// The header only declares the two slots; these are their definitions, each built with its own
// qualified name.
base::Slot<std::vector<CatalogueSubTrack>(std::string)> PlayerScreenHooks::keptSubtitles{
    "PlayerScreenHooks.keptSubtitles"};
base::Slot<base::Task<bool>(std::string, std::string, std::string, bool)> PlayerScreenHooks::keepSubtitle{
    "PlayerScreenHooks.keepSubtitle"};

namespace {

// Takes the text by value and moves it into the track, so a caller that still needs the text
// passes a copy.
SubtitleTrack textTrackOf(const CatalogueSubTrack& track, std::string vtt) {
  return SubtitleTrack::fromData(std::move(vtt), track.label, track.language);
}

// Keeps the order and length of the input, repeated languages included, so an index found in this
// list is also an index into the tracks. chooseCatalogueSub relies on that.
std::vector<std::string> languagesOf(const std::vector<SubtitleTrack>& tracks) {
  std::vector<std::string> out;
  for (const SubtitleTrack& t : tracks) out.push_back(t.language);
  return out;
}

std::vector<std::string> languagesOf(const std::vector<CatalogueSubTrack>& tracks) {
  std::vector<std::string> out;
  for (const CatalogueSubTrack& t : tracks) out.push_back(t.language);
  return out;
}

}  // namespace

// A local file gives whatever reference is stored for it, possibly none. A stream gives one only
// when both ids are set: channel 7 with message 0 yields nothing.
std::optional<FileRef> PlayerScreenState::playingFile() const {
  if (isLocal()) return _localFile;
  const StreamOption* o = current();
  if (!o || o->channelId == 0 || o->messageId == 0) return std::nullopt;
  return FileRef{o->channelId, o->messageId};
}

// Picture subtitles are dropped, so a file that carries nothing else counts as having no text, and
// chooseCatalogueSub may then fall back to any fitting library track.
std::vector<SubtitleTrack> PlayerScreenState::fileTextTracks() const {
  std::vector<SubtitleTrack> out;
  for (const SubtitleTrack& t : _player->state().tracks.subtitle) {
    if (t.isReal() && !isPictureSubtitle(t)) out.push_back(t);
  }
  return out;
}

// An empty result has two meanings that only known tells apart: true means the item has no episode
// (list by title alone), false means it is an episode whose label could not be read. In the second
// case maybeAddCatalogueSub stops, since it could not say which episode to list.
std::optional<SeasonEpisode> PlayerScreenState::librarySubCoordinates(bool& known) const {
  known = true;
  if (_series) {
    const StreamEpisode* e = episode();
    std::optional<SeasonEpisode> parsed = e ? parseEpisodeLabel(e->label) : std::nullopt;
    known = parsed.has_value();
    return parsed;
  }
  if (const std::optional<std::string> label = _parts->episodes.localLabel()) {
    std::optional<SeasonEpisode> parsed = parseEpisodeLabel(*label);
    known = parsed.has_value();
    return parsed;
  }
  // A local series with no label at all is as unknown as one whose label cannot be parsed.
  if (localSeries()) known = false;
  return std::nullopt;
}

// Runs in two passes. On a local file the kept copies are listed and tried first, without waiting
// for the service's listing; then the library is fetched and may add to or replace what was
// loaded. A failed or empty listing ends the run quietly and leaves the first pass as it stands.
base::Task<> PlayerScreenState::maybeAddCatalogueSub() {
  auto a = alive();
  if (!_contentId) co_return;
  const std::int64_t contentId = *_contentId;
  const std::vector<SubtitleTrack> fileText = fileTextTracks();
  // Taking a new number makes earlier runs stale: they compare their own number with _guardEpoch
  // after a wait and stop when it has moved on.
  const int generation = ++_guardEpoch;
  // The token is tested first, because mounted() and _guardEpoch belong to a screen that may have
  // been destroyed during a wait.
  const auto gone = [&] { return !a || !mounted() || generation != _guardEpoch; };
  bool known = true;
  const std::optional<SeasonEpisode> at = librarySubCoordinates(known);
  if (!known) co_return;

  std::optional<CatalogueSubTrack> keptLoaded;
  std::optional<SubtitleTrack> keptRow;
  if (const std::optional<std::string> path = localPath(); isLocal() && path) {
    std::vector<CatalogueSubTrack> kept = PlayerScreenHooks::keptSubtitles(*path);
    if (!kept.empty()) {
      setState([&] { _librarySubs = kept; });
      // The choice filters tracks by the video's duration, so this waits for one, at most 20 × 250
      // ms = 5 s. After that it goes ahead even if the duration is still 0.
      for (int i = 0; i < 20 && _player->state().duration <= 0; ++i) {
        co_await base::delay(250);
        if (gone()) co_return;
      }
      // No file reference is passed in this pass. The callback stores the player's row in keptRow,
      // which is read further down to see whether the kept copy is still the one showing.
      auto loading = autoLoadCatalogueSub(contentId, kept, fileText, generation, std::nullopt,
                                          [&keptRow](const SubtitleTrack& row) { keptRow = row; });
      keptLoaded = co_await loading;
      if (gone()) co_return;
    }
    // The local shared_ptr keeps the event alive through the wait even if _markersLoad is replaced
    // meanwhile. playingFile() is read only after this.
    if (std::shared_ptr<base::Event> markers = _markersLoad) co_await markers->wait();
    if (gone()) co_return;
  }

  const std::optional<FileRef> file = playingFile();
  std::optional<int> episodeNo, seasonNo;
  if (at) {
    episodeNo = static_cast<int>(at->episode);
    seasonNo = static_cast<int>(at->season);
  }
  std::vector<CatalogueSubTrack> library;
  try {
    auto listing = fetchCatalogueSubTracks(contentId, episodeNo, file, seasonNo);
    library = co_await listing;
  } catch (...) {
  }
  if (gone() || library.empty()) co_return;
  // Replaces the list of kept copies rather than extending it. A pick made from the earlier list
  // is refused by pickCatalogueSub unless its key is in the new one.
  setState([&] { _librarySubs = library; });

  if (!keptLoaded) {
    auto loading = autoLoadCatalogueSub(contentId, library, fileText, generation, file, {});
    co_await loading;
    co_return;
  }
  // The kept copy goes first, so when the saved choice matches both it and a library track of the
  // same language, the kept one is found first and nothing is loaded again.
  std::vector<CatalogueSubTrack> withKept = {*keptLoaded};
  withKept.insert(withKept.end(), library.begin(), library.end());
  auto choosing = chooseCatalogueSub(contentId, withKept, fileText, generation);
  const std::optional<CatalogueSubTrack> chosen = co_await choosing;
  if (gone()) co_return;
  // Only another language justifies a second load here. With an English copy showing and a saved
  // choice of Amharic that only the library has, the Amharic track is loaded.
  if (chosen && !sameCatalogueLanguage(chosen->language, keptLoaded->language)) {
    auto loading = loadCatalogueSub(contentId, *chosen, generation, file, {}, std::nullopt);
    co_await loading;
    co_return;
  }
  // A synced copy takes the place of a kept copy that was not synced.
  const bool keptShows = keptRow && _player->state().track.subtitle.id == keptRow->id;
  // The swap needs a known file to fit the subtitle to, and the kept row must still be the
  // selected one; otherwise the viewer's own switch in the meantime would be undone.
  if (keptLoaded->synced.value_or(false) || !file || !keptShows) co_return;
  const std::string language = subtitleLanguageBase(keptLoaded->language);
  for (const CatalogueSubTrack& t : library) {
    if (t.synced.value_or(false) && !t.onDemand && subtitleLanguageBase(t.language) == language) {
      // keptRow is handed over as the row to replace. Only the first match is tried: if it fails
      // to load, the run ends here.
      auto loading = loadCatalogueSub(contentId, t, generation, file, {}, keptRow);
      co_await loading;
      co_return;
    }
  }
}

// Applies the rules in order: captions switched off, the saved choice for this title, the Amharic
// edition, the language ranking, then a general fallback. An empty result means load nothing, and
// it is also returned when the run has gone stale.
base::Task<std::optional<CatalogueSubTrack>> PlayerScreenState::chooseCatalogueSub(
    std::int64_t contentId, std::vector<CatalogueSubTrack> tracks, std::vector<SubtitleTrack> fileText,
    int generation) {
  auto a = alive();
  if (_parts->tracks.captionsOffByViewer()) co_return std::nullopt;
  const std::vector<CatalogueSubTrack> candidates = catalogueSubsThatFit(tracks, _player->state().duration * 1000);
  std::optional<std::string> choice;
  // A saved choice that cannot be read counts as no choice.
  try {
    choice = co_await CatalogueSubChoice::load(contentId);
  } catch (...) {
  }
  if (!a || !mounted() || generation != _guardEpoch) co_return std::nullopt;
  // The saved choice wins without looking at the file's own tracks. If no fitting track has that
  // language, the general rules below decide.
  if (choice) {
    const std::string wanted = subtitleLanguageBase(*choice);
    for (const CatalogueSubTrack& t : candidates) {
      if (subtitleLanguageBase(t.language) == wanted) co_return t;
    }
  }
  const TrackChoice& picked = _parts->tracks;
  // Amharic audio in the Amharic edition needs no subtitle, unless one is being carried over.
  if (amharicEdition() && !picked.subtitleToCarry() && picked.audioLanguageNow() == "amh") co_return std::nullopt;
  const std::vector<std::string>& languages = picked.subtitleLanguages();
  // A library subtitle never displaces a file track of an equal or better language.
  const int index = pickByLanguage(languagesOf(candidates), languages);
  if (index >= 0) {
    const CatalogueSubTrack& t = candidates[static_cast<std::size_t>(index)];
    // A lower rank is better and the test is strict: library rank 0 beats file rank 1, but 1
    // against 1 leaves the file's track in place.
    if (bestLanguageRank({t.language}, languages) < bestLanguageRank(languagesOf(fileText), languages)) co_return t;
  }
  // The bl:: is needed, because inside this class the plain name finds the member pickCatalogueSub
  // instead of the free function.
  if (fileText.empty()) co_return bl::pickCatalogueSub(candidates);
  co_return std::nullopt;
}

// Chooses and then loads, checking between the two that the run is still current. The result is
// the track that was really added, so a choice that failed to load comes back empty, like no
// choice at all.
base::Task<std::optional<CatalogueSubTrack>> PlayerScreenState::autoLoadCatalogueSub(
    std::int64_t contentId, std::vector<CatalogueSubTrack> tracks, std::vector<SubtitleTrack> fileText, int generation,
    std::optional<FileRef> file, LandedAs landedAs) {
  auto a = alive();
  auto choosing = chooseCatalogueSub(contentId, std::move(tracks), std::move(fileText), generation);
  const std::optional<CatalogueSubTrack> chosen = co_await choosing;
  if (!chosen || !a || !mounted() || generation != _guardEpoch) co_return std::nullopt;
  auto loading = loadCatalogueSub(contentId, *chosen, generation, file, std::move(landedAs), std::nullopt);
  std::optional<CatalogueSubTrack> loaded = co_await loading;
  co_return loaded;
}

// Fetches the text, offers it for keeping beside the download, then adds it to the player. A
// failure at fetching or adding gives an empty result and no message, unlike pickCatalogueSub,
// which returns a text for the viewer.
base::Task<std::optional<CatalogueSubTrack>> PlayerScreenState::loadCatalogueSub(
    std::int64_t contentId, CatalogueSubTrack track, int generation, std::optional<FileRef> file, LandedAs landedAs,
    std::optional<SubtitleTrack> replacing) {
  auto a = alive();
  std::optional<std::string> vtt;
  try {
    auto fetching = fetchCatalogueSubVtt(contentId, track.key, file);
    vtt = co_await fetching;
  } catch (...) {
  }
  if (!a || !mounted() || generation != _guardEpoch || !vtt) co_return std::nullopt;
  // The text is copied into this call because it is needed again for the player below. With no
  // path to compare, keepForOffline skips its test for a changed episode.
  auto keeping = keepForOffline(track, *vtt, file, std::nullopt);
  co_await keeping;
  if (!a || !mounted()) co_return std::nullopt;
  // fromLibrary matters at the next opening: startStream puts an added track back only when it did
  // not come from the library.
  SubtitleAddOptions options{.fromLibrary = true, .landedAs = std::move(landedAs), .replacing = std::move(replacing)};
  auto adding = _parts->subtitles.add(textTrackOf(track, *vtt), std::move(options));
  const std::optional<std::string> failed = co_await adding;
  if (failed) co_return std::nullopt;
  co_return track;
}

// Does nothing for streams, for keys starting with "file:" (those are already kept copies), and
// for an episode of a local series whose label cannot be read. A failure to keep is swallowed, so
// the subtitle still reaches the player.
base::Task<> PlayerScreenState::keepForOffline(CatalogueSubTrack track, std::string vtt, std::optional<FileRef> file,
                                               std::optional<std::string> askedFor) {
  const std::optional<std::string> path = localPath();
  if (!isLocal() || !path || track.key.starts_with("file:")) co_return;
  if (askedFor && askedFor != path) co_return;  // the viewer moved to another episode meanwhile
  const std::optional<std::string> label = _parts->episodes.localLabel();
  if (localSeries() && !(label && parseEpisodeLabel(*label))) co_return;
  // A track marked synced counts as such only when the service was told which file is playing;
  // without a file reference the copy is stored as not synced.
  const bool synced = file.has_value() && track.synced.value_or(false);
  try {
    auto keeping = PlayerScreenHooks::keepSubtitle(*path, track.language, std::move(vtt), synced);
    co_await keeping;
  } catch (...) {
  }
}

// Returns a text to show when the pick fails, and nothing when it succeeds or the screen is gone.
base::Task<std::optional<std::string>> PlayerScreenState::pickCatalogueSub(CatalogueSubTrack track) {
  auto a = alive();
  if (!_contentId) co_return tr("This title has no library id.");
  // Compares by key and is asked twice, before and after the fetch, because _librarySubs can be
  // replaced while the text is on its way.
  const auto listed = [&] {
    return std::any_of(_librarySubs.begin(), _librarySubs.end(),
                       [&](const CatalogueSubTrack& t) { return t.key == track.key; });
  };
  const char* changed = "That subtitle list has changed. Open the panel again.";
  if (!listed()) co_return std::string(changed);
  // Remembered before the fetch. If the viewer has moved from one file to another by the time the
  // text arrives, keepForOffline sees two different paths and stores nothing beside the wrong one.
  const std::optional<std::string> askedFor = localPath();
  const std::optional<FileRef> file = playingFile();
  auto fetching = fetchCatalogueSubVtt(*_contentId, track.key, file);
  std::optional<std::string> vtt = co_await fetching;
  if (!vtt) co_return tr("Could not fetch that subtitle. Try again.");
  if (!a || !mounted()) co_return std::nullopt;
  if (!listed()) co_return std::string(changed);
  auto keeping = keepForOffline(track, *vtt, file, askedFor);
  co_await keeping;
  if (!a || !mounted()) co_return std::nullopt;
  SubtitleAddOptions options{.fromLibrary = true};
  auto adding = _parts->subtitles.add(textTrackOf(track, *vtt), std::move(options));
  std::optional<std::string> failed = co_await adding;
  if (failed || !a) co_return failed;
  // Saved only after the track was added, so a subtitle that failed does not become the title's
  // choice. chooseCatalogueSub reads it back at later openings.
  auto saving = CatalogueSubChoice::save(*_contentId, track.language);
  co_await saving;
  co_return std::nullopt;
}

}  // namespace bl
