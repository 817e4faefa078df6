#pragma once
// "Seasons & Episodes" of a series' page in the desktop layout: a header with
// the counts, the season's watched button and a season dropdown over one pane
// (placeholder, error, note, the season's rail of cards, or a locked rail of
// episode metadata that invites to Premium).
//
//   ui::make<DesktopEpisodeGuide>(DesktopEpisodeGuide::Args{.title = {...}, .onPlay = play, .onStream = stream})

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "base/async/task.h"
#include "features/content/episodes/episode_guide_model.h"
#include "ui/view.h"

namespace bl {

// Where the free first episode is, when the viewer may play it free.
using FreeEpisodeRef = std::optional<std::pair<std::int64_t, std::int64_t>>;

class DesktopEpisodeGuide : public ui::StatefulView {
 public:
  struct Args {
    GuideTitle title;
    EpisodeGuideModel::Play onPlay;
    FreeEpisodeRef freeEpisode;
    std::function<void()> onStream;
  };
  explicit DesktopEpisodeGuide(Args args, ui::Key key = {}) : StatefulView(std::move(key)), args(std::move(args)) {}
  const Args args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The rail's height at a text scale: the still and the two text lines.
double guideRailHeight(double textScale);

}  // namespace bl
