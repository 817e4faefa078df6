/*
 * Keeps the episode metadata of one title at a time: adopt() files an answer under its owner key,
 * and playing() looks up an episode only for a caller with that same key.
 */
#include "features/player/screen/episode_titles.h"

#include "features/player/data/episode_meta_matching.h"

namespace bl {

std::string EpisodeTitles::ownerOf(std::optional<std::int64_t> contentId, std::string_view title) {
  return (contentId ? std::to_string(*contentId) : std::string()) + "|" + std::string(title);
}

bool EpisodeTitles::adopt(const std::string& asked, const std::string& now, EpisodeMetaMap answer) {
  if (answer.empty() || asked != now) return false;
  if (_for == asked) {
    // Same title: with episodes 1 and 2 held, an answer for 2 and 3 keeps 1, replaces 2 and adds
    // 3. Another title's answer replaces the whole map.
    for (auto& [key, meta] : answer) _meta[key] = std::move(meta);
  } else {
    _meta = std::move(answer);
  }
  _for = asked;
  return true;
}

std::optional<EpisodeMeta> EpisodeTitles::playing(const std::string& owner, std::optional<SeasonEpisode> coords,
                                                  const std::vector<StreamEpisode>& episodes,
                                                  std::size_t index) const {
  if (_for != owner || !coords) return std::nullopt;
  if (!episodes.empty())
    return matchedEpisodeMetaOf(episodes, static_cast<std::int64_t>(index), _meta, static_cast<int>(coords->season));
  auto it = _meta.find(episodeMetaKey(coords->season, coords->episode));
  return it == _meta.end() ? std::nullopt : std::optional<EpisodeMeta>(it->second);
}

}  // namespace bl
