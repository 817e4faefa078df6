/*
 * Holds the state behind the episode guide and loads it step by step. openGuide() reads the
 * catalogue, picks a season and starts two independent loads, the season's files and its metadata;
 * a refused catalogue leads to the locked view, which has metadata only. Answers can arrive late
 * or out of order, so each load tests that the model is still alive before it touches a member,
 * and files are stored under their own season key. The rest derives rows, numbers, metadata and
 * progress from that state when asked.
 */
#include "features/content/episodes/episode_guide_model.h"

#include <algorithm>

#include "base/async/quietly.h"
#include "core/api/api_exception.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/launch/launch_file_choice.h"

namespace bl {

namespace {

// Keeps the order of the files, so an index into the views is also an index into the files.
std::vector<EpisodeFileView> fileViews(const std::vector<StreamEpisode>& files) {
  std::vector<EpisodeFileView> views;
  views.reserve(files.size());
  for (const StreamEpisode& f : files) views.push_back({f.name, f.label, f.durationMs, f.sizeBytes});
  return views;
}

// Tells a viewer without access, status 401 or 403, from any other failure. The first gives the
// locked view, the second an error that can be retried.
bool refused(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.status() == 401 || e.status() == 403;
  } catch (...) {
    return false;
  }
}

std::optional<int> seasonOf(const std::optional<SeasonVariant>& v) {
  if (!v || !v->season) return std::nullopt;
  return static_cast<int>(*v->season);
}

}  // namespace

// Leaves out a count below one: 2 and 1 give "2 seasons · 1 episode", 0 and 8 give "8 episodes",
// and 0 and 0 give nothing.
std::optional<std::string> guideCountLabel(int seasons, int episodes) {
  if (seasons < 1 && episodes < 1) return std::nullopt;
  std::string label;
  if (seasons > 0) label = std::to_string(seasons) + " season" + (seasons == 1 ? "" : "s");
  if (episodes > 0) {
    if (!label.empty()) label += " · ";
    label += std::to_string(episodes) + " episode" + (episodes == 1 ? "" : "s");
  }
  return label;
}

// Index 3 of season key "s2" gives "3@s2". The index comes first and holds no "@", so two
// different episodes cannot share a key whatever the season key contains.
std::string startingKeyOf(const std::string& seasonKey, std::int64_t index) {
  return std::to_string(index) + "@" + seasonKey;
}

base::Task<> EpisodeGuideModel::openGuide() {
  auto alive = _alive.guard();
  _change([&] { view = GuideView::loading; });
  std::shared_ptr<StreamCatalogue> answer;
  std::exception_ptr error;
  try {
    auto reading = PremiumStreamApi::catalogue(title.contentId);
    answer = co_await reading;
  } catch (...) {
    error = std::current_exception();
  }
  // Must come before any use of a member: the model may have been destroyed during the await.
  if (!alive) co_return;
  if (error) {
    const bool locked = refused(error);
    _change([&] { view = locked ? GuideView::locked : GuideView::failed; });
    if (locked) loadMeta(lockedSeason);
    co_return;
  }
  // A catalogue that is not a series casts to null and ends in the empty view, as does a series
  // without variants.
  auto series = std::dynamic_pointer_cast<SeriesCatalogue>(answer);
  const std::optional<std::string> key = series && !series->variants.empty() ? openingSeasonKey(*series) : std::nullopt;
  if (!key) {
    _change([&] { view = GuideView::empty; });
    co_return;
  }
  _change([&] {
    catalogue = series;
    seasonKey = key;
    view = GuideView::premium;
  });
  // The season key has to be set by now, because a failed load is reported only for the season
  // that is chosen.
  loadEpisodes(*key);
  loadMeta(seasonOf(currentVariant()));
}

// Prefers the season the viewer was last in. If its key is no longer in the catalogue, the saved
// episode label is used to find the season again; after that the best variant decides. A resume
// point in the extras or under a "local:" key is passed over.
std::optional<std::string> EpisodeGuideModel::openingSeasonKey(const SeriesCatalogue& c) const {
  const auto entry = ContinueWatching::instance().entryFor(title.contentId);
  if (entry && entry->seasonKey && !entry->seasonKey->starts_with("local:") && !resumeIsInExtras(c, entry->seasonKey)) {
    if (c.variant(*entry->seasonKey)) return entry->seasonKey;
    if (auto rekeyed = seriesRekeyedSeasonKey(c, entry->episodeLabel)) return rekeyed;
  }
  return bestVariantKey(c);
}

void EpisodeGuideModel::loadEpisodes(const std::string& key) {
  // An empty list counts as loaded and is not asked for again. A failure stores nothing, which is
  // what lets a retry load the season.
  if (episodesBySeason.contains(key)) return;
  base::spawn(fetchEpisodes(key));
}

base::Task<> EpisodeGuideModel::fetchEpisodes(std::string key) {
  auto alive = _alive.guard();
  std::optional<std::vector<StreamEpisode>> files;
  files = co_await base::quietly(PremiumStreamApi::episodes(title.contentId, key));
  if (!alive) co_return;
  if (files) {
    _change([&] {
      episodesBySeason[key] = std::move(*files);
      if (failedSeasonKey == key) failedSeasonKey.reset();
    });
  } else if (seasonKey == key) {
    // A failure is shown only for the season still chosen; one that arrives after the viewer has
    // moved on is dropped.
    _change([&] { failedSeasonKey = key; });
  }
}

void EpisodeGuideModel::loadMeta(std::optional<std::int64_t> season) {
  if (!season || metaAsked.contains(*season)) return;
  // Marked before the fetch starts, so each season is asked for once, even when calls overlap or
  // the fetch fails.
  metaAsked.insert(*season);
  base::spawn(fetchMeta(*season));
}

base::Task<> EpisodeGuideModel::fetchMeta(std::int64_t season) {
  auto alive = _alive.guard();
  EpisodeMetaMap answer;
  if (auto got =
          co_await base::quietly(EpisodeMetaResolver::resolve(title.contentId, static_cast<int>(season), title.title)))
    answer = std::move(*got);
  if (!alive) co_return;
  _change([&] {
    // A failed fetch leaves the answer empty as well, so both cases end the waiting state of the
    // locked pane.
    if (answer.empty()) {
      metaEmpty.insert(season);
      return;
    }
    // The new season is added to those already loaded, and a newer entry replaces an older one
    // under the same key.
    EpisodeMetaMap merged = meta;
    for (auto& [k, m] : answer) merged[k] = m;
    meta = std::move(merged);
  });
}

void EpisodeGuideModel::pickSeason(const SeasonVariant& variant, bool bestOfUnnumbered) {
  if (!catalogue) return;
  std::optional<std::string> key = variant.key;
  // A numbered pick is exchanged for the best variant found from its key. An unnumbered one is
  // kept as it is unless the caller asks for the best.
  if (bestOfUnnumbered || variant.season) key = bestVariantKey(*catalogue, variant.key);
  if (!key || key == seasonKey) return;
  _change([&] {
    seasonKey = key;
    // Clearing the old failure means that returning to a failed season loads it anew.
    failedSeasonKey.reset();
  });
  loadEpisodes(*key);
  loadMeta(seasonOf(currentVariant()));
}

void EpisodeGuideModel::pickLockedSeason(int season) {
  if (season == lockedSeason) return;
  _change([&] { lockedSeason = season; });
  loadMeta(season);
}

void EpisodeGuideModel::retrySeason() {
  if (!seasonKey) return;
  // Cleared before the load, so the pane shows the placeholder and not the old error during the
  // retry.
  _change([&] { failedSeasonKey.reset(); });
  loadEpisodes(*seasonKey);
}

// Runs onPlay for one episode and keeps startingKey set meanwhile, which marks the card as
// starting. The arguments are taken by value because the coroutine outlives the call that made it.
base::Task<> EpisodeGuideModel::play(std::string key, std::int64_t index, Play onPlay) {
  if (startingKey) co_return;
  auto alive = _alive.guard();
  const std::string mine = startingKeyOf(key, index);
  _change([&] { startingKey = mine; });
  std::exception_ptr error;
  try {
    auto playing = onPlay(key, index);
    co_await playing;
  } catch (...) {
    error = std::current_exception();
  }
  // Cleared after success and failure alike, and before the error is passed on, or no other
  // episode could be started.
  if (alive && startingKey == mine) _change([&] { startingKey.reset(); });
  if (error) std::rethrow_exception(error);
}

base::Task<bool> EpisodeGuideModel::setWatched(std::string key, std::int64_t index, std::optional<std::string> label,
                                               bool watched) {
  auto saving = PlaybackProgressSync::instance().setWatched(title.contentId, index, std::move(label), key, watched);
  co_return co_await saving;
}

base::Task<bool> EpisodeGuideModel::setSeasonWatched(std::string key, std::vector<GuideEpisode> episodes,
                                                     bool watched) {
  // A call during a running save changes nothing and answers true, so the caller has no failure to
  // report.
  if (savingSeason) co_return true;
  auto alive = _alive.guard();
  _change([&] { savingSeason = true; });
  auto saving = PlaybackProgressSync::instance().setSeasonWatched(title.contentId, std::move(episodes), key, watched);
  const bool ok = co_await saving;
  if (alive) _change([&] { savingSeason = false; });
  co_return ok;
}

std::optional<SeasonVariant> EpisodeGuideModel::currentVariant() const {
  if (!catalogue || !seasonKey) return std::nullopt;
  return catalogue->variant(*seasonKey);
}

// Null means the season is not loaded, while an empty list means it is loaded and has no files.
// The pointer leads into episodesBySeason, so it should not be kept across an await.
const std::vector<StreamEpisode>* EpisodeGuideModel::currentEpisodes() const {
  if (!seasonKey) return nullptr;
  auto it = episodesBySeason.find(*seasonKey);
  return it == episodesBySeason.end() ? nullptr : &it->second;
}

std::vector<EpisodeGuideRow> EpisodeGuideModel::rows() const {
  const auto* files = currentEpisodes();
  if (!files) return {};
  const auto variant = currentVariant();
  // Extras are listed as plain files, without coming-soon rows.
  if (!variant || !variant->extras) return withComingSoon(fileViews(*files), meta, seasonOf(variant));
  std::vector<EpisodeGuideRow> plain;
  for (std::size_t i = 0; i < files->size(); ++i) plain.push_back({i, std::nullopt});
  return plain;
}

std::optional<std::int64_t> EpisodeGuideModel::fileNumber(std::size_t index, bool hasSoonRows) const {
  const auto* files = currentEpisodes();
  if (!files || index >= files->size()) return std::nullopt;
  const StreamEpisode& f = (*files)[index];
  if (f.showEpisode) return f.showEpisode;
  // Numbers are read from file names only when coming-soon rows stand beside the files. A file
  // that covers episodes 3 to 4 gets 3.
  if (hasSoonRows) {
    if (auto range = fileEpisodes(f.name, f.label)) return range->from;
  }
  return std::nullopt;
}

std::optional<EpisodeMeta> EpisodeGuideModel::metaFor(std::size_t index) const {
  const auto* files = currentEpisodes();
  if (meta.empty() || !files || index >= files->size()) return std::nullopt;
  std::optional<std::int64_t> season;
  if (auto v = currentVariant(); v && v->season) season = v->season;
  // An unnumbered variant gives no season, so it is read from the file's own label. If that fails
  // too, the file has no metadata.
  if (!season) {
    if (auto se = parseEpisodeLabel((*files)[index].label)) season = se->season;
  }
  if (!season) return std::nullopt;
  return matchedEpisodeMetaOf(*files, static_cast<std::int64_t>(index), meta, static_cast<int>(*season));
}

std::optional<double> EpisodeGuideModel::progressFor(const std::string& key, std::int64_t index,
                                                     const std::optional<std::string>& label) const {
  std::optional<double> resume;
  if (const auto entry = ContinueWatching::instance().entryFor(title.contentId)) {
    resume = entry->episodeProgress(key, index);
  }
  return WatchedEpisodes::instance().progressOrWatched(resume, title.contentId, key, index, label);
}

bool EpisodeGuideModel::isWatched(const std::string& key, std::int64_t index,
                                  const std::optional<std::string>& label) const {
  return WatchedEpisodes::instance().isWatched(title.contentId, key, index, label);
}

bool EpisodeGuideModel::isDone(const std::string& key, std::int64_t index,
                               const std::optional<std::string>& label) const {
  if (isWatched(key, index, label)) return true;
  const auto p = progressFor(key, index, label);
  // Watched to 95% counts as done: 0.95 passes, 0.94 does not, and no progress at all is not done.
  return p && *p >= 0.95;
}

std::vector<GuideEpisode> EpisodeGuideModel::seasonEpisodes() const {
  std::vector<GuideEpisode> out;
  if (const auto* files = currentEpisodes()) {
    for (std::size_t i = 0; i < files->size(); ++i) out.push_back({static_cast<std::int64_t>(i), (*files)[i].label});
  }
  return out;
}

std::vector<EpisodeMeta> EpisodeGuideModel::lockedEpisodes() const {
  std::vector<EpisodeMeta> out;
  for (const auto& [k, m] : meta) {
    if (m.season == lockedSeason) out.push_back(m);
  }
  // Sorted by number, so episode 2 comes before 10 whatever the order of the map's keys.
  std::sort(out.begin(), out.end(), [](const EpisodeMeta& a, const EpisodeMeta& b) { return a.episode < b.episode; });
  return out;
}

// Joins the announced seasons with those found in the metadata: a count of 3 and metadata for
// season 5 give 1, 2, 3, 5. The set removes duplicates and sorts, and season 0 is left out.
std::vector<int> EpisodeGuideModel::lockedSeasons() const {
  std::set<int> seasons;
  for (int s = 1; s <= title.seasonCount; ++s) seasons.insert(s);
  for (const auto& [k, m] : meta) {
    if (m.season > 0) seasons.insert(static_cast<int>(m.season));
  }
  return {seasons.begin(), seasons.end()};
}

}  // namespace bl
