#pragma once
// Season and episode numbers read from free text (file names, episode
// labels), the encode kept between seasons, the neighbouring season, and the
// run of downloaded episodes the player steps through.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bl {

struct SeasonEpisode {
  std::int64_t season = 0;
  std::int64_t episode = 0;
  bool operator==(const SeasonEpisode&) const = default;
};

struct FileEpisodeRange {
  std::int64_t from = 0;
  std::int64_t to = 0;
  bool operator==(const FileEpisodeRange&) const = default;
};

std::optional<SeasonEpisode> parseEpisodeLabel(std::optional<std::string_view> text);
// The name is tried first, then the label.
std::optional<FileEpisodeRange> fileEpisodes(std::string_view name, std::string_view label);
template <typename File>
std::optional<FileEpisodeRange> fileEpisodesOf(const File& f) {
  return fileEpisodes(f.name, f.label);
}

// What these rules read of a season variant of the series catalogue.
struct SeasonVariantView {
  std::string key;
  std::string label;
  std::optional<int> season;
};

// What these rules read of each of the catalogue's variants.
template <typename Variant>
std::vector<SeasonVariantView> seasonVariantViews(const std::vector<Variant>& variants) {
  std::vector<SeasonVariantView> out;
  for (const Variant& v : variants) {
    out.push_back({v.key, v.label, v.season ? std::optional<int>(static_cast<int>(*v.season)) : std::nullopt});
  }
  return out;
}

// variants: the catalogue's season variants in catalogue order.
std::string seasonVariantKeyFor(const std::vector<SeasonVariantView>& variants, std::optional<int> season,
                                const std::string& currentKey);
// distinctSeasons: the catalogue's one variant per season.
std::optional<SeasonVariantView> seasonNeighbour(const std::vector<SeasonVariantView>& variants,
                                                 const std::vector<SeasonVariantView>& distinctSeasons,
                                                 const std::string& currentKey, int step);

struct LocalEpisodeIdentity {
  std::string seasonKey;  // "local:S" and the season digits as written
  std::int64_t episode = 0;
  bool operator==(const LocalEpisodeIdentity&) const = default;
};
std::optional<LocalEpisodeIdentity> localEpisodeIdentity(std::optional<std::string_view> label);

struct LocalEpisode {
  std::string label;
  std::string path;
  std::string title;
};

class LocalEpisodeRun {
 public:
  LocalEpisodeRun(std::vector<LocalEpisode> episodes, std::size_t index)
      : _episodes(std::make_shared<const std::vector<LocalEpisode>>(std::move(episodes))), index(index) {}
  const std::vector<LocalEpisode>& episodes() const { return *_episodes; }
  const LocalEpisode& current() const { return (*_episodes)[index]; }
  std::optional<LocalEpisodeRun> step(int delta) const;

 private:
  LocalEpisodeRun(std::shared_ptr<const std::vector<LocalEpisode>> e, std::size_t i)
      : _episodes(std::move(e)), index(i) {}
  std::shared_ptr<const std::vector<LocalEpisode>> _episodes;

 public:
  std::size_t index;
};

}  // namespace bl
