#pragma once
// Lays one season's episode metadata onto the season's files, whose numbering
// may differ (a double-length pilot in two files, two parts in one file, a
// file holding several episodes, files without numbers), and places announced
// episodes among the files for the episode guides.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/player/data/episode_meta.h"

namespace bl {

// What matching reads of one file of the season.
struct EpisodeFileView {
  std::string name;
  std::string label;
  std::optional<std::int64_t> durationMs;
  std::int64_t sizeBytes = 0;
};

using EpisodeMetaMatch = std::vector<std::optional<EpisodeMeta>>;

EpisodeMetaMatch matchEpisodeMeta(const std::vector<EpisodeFileView>& files, const EpisodeMetaMap& meta, int season);

// One file's metadata; the last whole match is kept for the same list and map
// objects, so a guide asking row by row matches once.
std::optional<EpisodeMeta> matchedEpisodeMeta(const void* filesIdentity, const std::vector<EpisodeFileView>& files,
                                              std::int64_t position, const EpisodeMetaMap& meta, int season);
template <typename File>
std::optional<EpisodeMeta> matchedEpisodeMetaOf(const std::vector<File>& files, std::int64_t position,
                                                const EpisodeMetaMap& meta, int season) {
  std::vector<EpisodeFileView> views;
  views.reserve(files.size());
  for (const auto& f : files) views.push_back({f.name, f.label, f.durationMs, f.sizeBytes});
  return matchedEpisodeMeta(&files, views, position, meta, season);
}

struct EpisodeGuideRow {
  std::optional<std::size_t> index;  // a file of the season
  std::optional<EpisodeMeta> soon;   // an announced episode without a file
};

std::vector<EpisodeGuideRow> withComingSoon(const std::vector<EpisodeFileView>& files, const EpisodeMetaMap& meta,
                                            std::optional<int> season);
bool seasonComingSoon(const EpisodeMetaMap& meta, int season);

struct PartTitle {
  std::string base;
  int part = 0;
};
std::optional<PartTitle> _partOf(std::optional<std::string> title);

}  // namespace bl
