#pragma once
// The titles of the playing season's episodes, for the full player's heading.
// A start asks for the season; an answer counts only while the screen still
// plays the title it was asked for, and adds to what that title already holds,
// so an older answer never overwrites a newer one.
//
//   const std::string asked = EpisodeTitles::ownerOf(id, title);
//   EpisodeMetaMap answer = co_await EpisodeMetaResolver::resolve(id, season, title);
//   if (titles.adopt(asked, EpisodeTitles::ownerOf(id, titleNow), std::move(answer))) setState();
//   heading = episodeHeading(title, label, titles.playing(owner, coords, episodes, index)->title);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/premium_stream_api.h"
#include "features/player/data/episode_meta.h"
#include "features/player/data/episode_numbering.h"

namespace bl {

class EpisodeTitles {
 public:
  // Whose metadata it is: the content id, "|" and the title.
  static std::string ownerOf(std::optional<std::int64_t> contentId, std::string_view title);

  // Takes an answer asked for `asked` while the screen now plays `now`; true when it changed what is held.
  bool adopt(const std::string& asked, const std::string& now, EpisodeMetaMap answer);

  // The playing episode's metadata: matched by file for a streamed series (its episodes), else by coordinates.
  std::optional<EpisodeMeta> playing(const std::string& owner, std::optional<SeasonEpisode> coords,
                                     const std::vector<StreamEpisode>& episodes, std::size_t index) const;

 private:
  EpisodeMetaMap _meta;
  std::string _for;
};

}  // namespace bl
