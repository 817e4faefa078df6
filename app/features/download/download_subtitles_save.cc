// Saving the wanted copies of finished downloads, one video at a time or in
// background passes over all of them.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "base/async/task.h"
#include "base/log/log.h"
#include "features/download/data/download_meta.h"
#include "features/download/download_manager.h"
#include "features/download/download_subtitles.h"
#include "features/download/download_subtitles_internals.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/subtitle_language_prefs.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

using State = SubtitleKeeping::State;

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Removes the path from the running saves whatever happens.
struct SavingMark {
  std::string path;
  ~SavingMark() { SubtitleKeeping::state().saving.erase(path); }
};

// A failed fetch clears complete; anything short of a fitted copy on disk clears allFitted, which
// withholds the .done marker.
struct Tally {
  bool complete = true;
  bool allFitted = true;
  int kept = 0;
};

base::Task<> settleTrack(const CatalogueSubTrack& track, const std::string& folder, const std::string& key,
                         const SubtitleSaveRequest& request, FileRef file, Tally& tally) {
  const bool fitted = track.synced == true;
  const std::string fittedPath = folder + "/" + key + "." + track.language + ".vtt";
  if (exists(fittedPath)) co_return;
  // A loose copy is enough for a loose track, while a fitted track goes on to the fetch and may
  // replace it. Clearing allFitted leaves the video open to be asked again by a later process.
  if (!fitted && exists(folder + "/" + key + "." + track.language + ".loose.vtt")) {
    tally.allFitted = false;
    co_return;
  }
  auto fetching = fetchCatalogueSubVtt(request.contentId, track.key, file);
  std::optional<std::string> vtt = co_await fetching;
  if (!vtt) {
    tally.complete = false;
    tally.allFitted = false;
    co_return;
  }
  bool wrote = DownloadSubtitles::keep(request.filePath, track.language, *vtt, fitted);
  if (wrote) ++tally.kept;
  if (!(fitted && (wrote || exists(fittedPath)))) tally.allFitted = false;
}

}  // namespace

// None means the track list could not be had; a video that can't be asked about counts as complete
// with nothing kept.
base::Task<std::optional<SubtitleSaveResult>> DownloadSubtitles::saveFor(SubtitleSaveRequest request) {
  const SubtitleSaveResult nothing{.complete = true, .kept = 0};
  if (!request.channelId || *request.channelId == 0 || !request.messageId || *request.messageId <= 0) co_return nothing;
  std::optional<SeasonEpisode> episode;
  if (request.isSeries) {
    episode = parseEpisodeLabel(request.episodeLabel);
    if (!episode || episode->season < 1) co_return nothing;
  }
  auto key = keyFor(request.filePath);
  auto folder = _folder();
  if (!key || !folder || exists(*folder + "/" + *key + ".done")) co_return nothing;
  State& s = SubtitleKeeping::state();
  // No suspension lies between this check and the insert, so two saves of one path can't both get
  // through. The mark must come after the check, or the refused save would erase the first one's
  // entry on its way out.
  if (s.saving.contains(request.filePath)) co_return SubtitleSaveResult{.complete = false, .kept = 0};
  s.saving.insert(request.filePath);
  SavingMark mark{request.filePath};

  const FileRef file{.channelId = *request.channelId, .messageId = *request.messageId};
  std::optional<int> season, number;
  if (episode) {
    season = static_cast<int>(episode->season);
    number = static_cast<int>(episode->episode);
  }
  auto asking = askCatalogueSubTracks(request.contentId, number, file, season, request.onUnwell);
  std::optional<std::vector<CatalogueSubTrack>> tracks = co_await asking;
  if (!tracks) co_return std::nullopt;
  auto loadingChoice = CatalogueSubChoice::load(request.contentId);
  std::optional<std::string> choice = co_await loadingChoice;
  std::vector<std::string> languages = request.languages;
  auto loadingPrefs = SubtitleLanguagePrefs::load();
  std::vector<std::string> preferred = co_await loadingPrefs;
  languages.insert(languages.end(), preferred.begin(), preferred.end());
  std::vector<CatalogueSubTrack> wanted = wantedTracks(*tracks, choice, languages);

  Tally tally;
  for (const auto& track : wanted) {
    auto settling = settleTrack(track, *folder, *key, request, file, tally);
    co_await settling;
  }
  // The empty marker makes later calls return early. With no wanted track none is written, so a
  // library that gains subtitles can still be asked later.
  if (tally.complete && !wanted.empty() && tally.allFitted) std::ofstream(*folder + "/" + *key + ".done");
  co_return SubtitleSaveResult{.complete = tally.complete, .kept = tally.kept};
}

namespace {

struct LiveVideo {
  std::string key, path, id;
};

struct Run {
  std::set<std::string> skip;
  int unwellInARow = 0;
};

// A key is the stem, a dot and the file size: Film.512 gives Film. Stems may hold dots, so the cut
// is at the last one. Finished videos whose key can't be had keep their copies by stem alone.
bool protectedKey(const std::string& key, const std::set<std::string>& stems) {
  auto dot = key.rfind('.');
  return dot != std::string::npos && stems.contains(key.substr(0, dot));
}

void deleteOrphans(const std::vector<KeptSubtitleEntry>& entries, const std::vector<LiveVideo>& live,
                   const std::set<std::string>& stems) {
  for (const auto& e : entries) {
    bool used = std::any_of(live.begin(), live.end(), [&](const LiveVideo& v) { return v.key == e.key; });
    if (used || protectedKey(e.key, stems)) continue;
    std::error_code ec;
    fs::remove(e.file, ec);
  }
}

// The ids are checked as in saveFor, so a video it would refuse for them takes no place in the
// pass. True also promises a record with a contentId, which backfillPass dereferences.
bool askable(const LiveVideo& v, const std::map<std::string, DownloadMeta>& records, const std::set<std::string>& done,
             const Run& run) {
  const State& s = SubtitleKeeping::state();
  auto r = records.find(v.id);
  if (r == records.end() || !r->second.contentId || r->second.fast) return false;
  if (done.contains(v.key) || s.asked.contains(v.path) || run.skip.contains(v.path) || s.saving.contains(v.path))
    return false;
  const DownloadMeta& m = r->second;
  return m.channelId && *m.channelId != 0 && m.messageId && *m.messageId > 0;
}

// The number of videos asked, or none when the run should stop.
base::Task<std::optional<std::size_t>> backfillPass(Run& run) {
  auto folder = DownloadSubtitles::_folder();
  if (!folder) co_return 0;
  // Listed before the tasks are loaded, so a copy saved during that wait, for a video the task
  // list may lack, can't be taken for an orphan.
  std::vector<KeptSubtitleEntry> entries = SubtitleKeeping::list(*folder);
  auto loading = DownloadManager::engineTasks();
  std::optional<std::vector<TransferTask>> tasks = co_await loading;
  // Without a task list each copy would look orphaned, so the pass ends before any deletion.
  if (!tasks) co_return 0;
  std::vector<LiveVideo> live;
  std::set<std::string> stems;
  for (const auto& t : *tasks) {
    if (t.status != TransferStatus::complete || !t.fileName) continue;
    std::string path = t.folder + "/" + *t.fileName;
    if (auto key = DownloadSubtitles::keyFor(path))
      live.push_back({*key, path, t.id});
    else
      stems.insert(SubtitleKeeping::stemOf(path));
  }
  deleteOrphans(entries, live, stems);
  std::set<std::string> done;
  for (const auto& e : entries)
    if (e.done) done.insert(e.key);
  State& s = SubtitleKeeping::state();
  // Videos that met an unwell service go last, the order otherwise kept, so they don't use up the
  // pass before the others.
  std::stable_partition(live.begin(), live.end(), [&](const LiveVideo& v) { return !s.unwell.contains(v.path); });
  const auto records = DownloadMetaStore::all();
  std::size_t asked = 0;
  for (const auto& v : live) {
    if (asked == DownloadSubtitles::kVideosPerPass) break;
    if (!askable(v, records, done, run)) continue;
    const DownloadMeta& m = records.at(v.id);
    // The callback holds a reference to this local, which lives on because the save is awaited in
    // the same turn of the loop.
    bool unwell = false;
    SubtitleSaveRequest request{.channelId = m.channelId,
                                .contentId = *m.contentId,
                                .episodeLabel = m.episodeLabel,
                                .isSeries = m.isSeries,
                                .languages = m.subtitleLanguages.value_or(std::vector<std::string>{}),
                                .messageId = m.messageId,
                                .filePath = v.path,
                                .onUnwell = [&unwell] { unwell = true; }};
    ++asked;
    auto saving = DownloadSubtitles::saveFor(std::move(request));
    std::optional<SubtitleSaveResult> result = co_await saving;
    // No result without the unwell signal ends the whole run. With it the video is skipped, and
    // two in a row end the run: unwell, answered, unwell, unwell stops at the fourth. The count
    // sits in Run, so it carries over between passes.
    if (!result && !unwell) co_return std::nullopt;
    if (!result) {
      s.unwell.insert(v.path);
      run.skip.insert(v.path);
      if (++run.unwellInARow >= 2) co_return std::nullopt;
      continue;
    }
    run.unwellInARow = 0;
    s.unwell.erase(v.path);
    s.asked.insert(v.path);
  }
  co_return asked;
}

// False when the passes stopped early.
base::Task<bool> backfillAll() {
  Run run;
  for (;;) {
    std::optional<std::size_t> asked;
    try {
      auto pass = backfillPass(run);
      asked = co_await pass;
    } catch (const std::exception& e) {
      base::debugLog("subtitles", std::string("backfill pass: ") + e.what());
      // An exception counts as a pass with nothing asked: the passes end, but a round requested
      // meanwhile still takes place.
      asked = 0;
    }
    if (!asked) co_return false;
    if (*asked < DownloadSubtitles::kVideosPerPass) co_return true;
  }
}

base::Task<> runBackfill(std::shared_ptr<base::Event> finished) {
  State& s = SubtitleKeeping::state();
  do {
    // Cleared first, so a request coming in during the passes is seen at the end.
    s.again = false;
    auto all = backfillAll();
    if (!co_await all) break;
  } while (s.again);
  // Only this run's own event is cleared, as the state may have been reset and a newer run begun.
  // It goes before set(), so a woken caller that asks again starts a new run.
  if (s.running == finished) s.running.reset();
  finished->set();
}

}  // namespace

// Starts a run or joins the one under way. However many calls join during a round, they add a
// single further round.
base::Task<> DownloadSubtitles::backfillRun() {
  State& s = SubtitleKeeping::state();
  if (s.running) {
    s.again = true;
  } else {
    s.running = std::make_shared<base::Event>();
    base::spawn(runBackfill(s.running));
  }
  // The copy keeps the event alive after the run drops it from the state; it is empty if the run
  // already ended within spawn.
  std::shared_ptr<base::Event> finished = s.running;
  if (finished) co_await finished->wait();
}

void DownloadSubtitles::backfill() { base::spawn(backfillRun()); }

void DownloadSubtitles::resetForTest() { SubtitleKeeping::state() = {}; }

}  // namespace bl
