#pragma once
// "Seasons & Episodes" of a series' page in the compact layout: season chips
// over the chosen season's rows with progress and watched marks, or, when the
// service will not stream the title to this viewer, rows from the episode
// metadata that open Premium (all but the free first episode).
//
//   ui::make<EpisodeGuideSection>(EpisodeGuideSection::Args{.detail = d, .onPlay = play, .onStream = stream})

#include <functional>

#include "features/content/data/content_detail.h"
#include "features/content/episodes/desktop_episode_guide.h"
#include "ui/view.h"

namespace bl {

class EpisodeGuideSection : public ui::StatefulView {
 public:
  struct Args {
    ContentDetail detail;
    EpisodeGuideModel::Play onPlay;
    FreeEpisodeRef freeEpisode;
    std::function<void()> onStream;
  };
  explicit EpisodeGuideSection(Args args, ui::Key key = {}) : StatefulView(std::move(key)), args(std::move(args)) {}
  const Args args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
