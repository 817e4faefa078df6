#pragma once
// One episode of the episode browser: its still with the progress bar and the
// watched toggle, the heading with the download button, the sub line and the
// synopsis.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/api/premium_stream_api.h"
#include "features/player/data/episode_meta.h"
#include "ui/view.h"

namespace bl {

struct EpisodeCardValues {
  std::int64_t number = 0;
  StreamEpisode episode;
  bool synopsisFree = false;
  std::optional<std::string> audio;
  std::optional<EpisodeMeta> meta;
  std::int64_t contentId = 0;
  std::string seriesTitle;
  std::optional<double> progress;
  bool grid = false;
  bool playing = false;
  std::function<void()> onTap;
  bool watched = false;
  std::function<void()> onToggleWatched;  // none when no viewer is signed in
};

ui::Ref EpisodeCard(EpisodeCardValues v);

// The card's texts.
std::string episodeCardTitle(const StreamEpisode& e, const std::optional<EpisodeMeta>& meta);
std::string episodeCardSub(const StreamEpisode& e, const std::optional<EpisodeMeta>& meta,
                           const std::optional<std::string>& audio);

}  // namespace bl
