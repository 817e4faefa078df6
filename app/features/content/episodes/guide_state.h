#pragma once
// The state both episode guides share: the guide's model for one title, kept
// in step with watch progress and watched marks, and the watched saves.

#include <memory>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "features/content/episodes/episode_guide_model.h"
#include "features/content/episodes/guide_parts.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/home/data/watched_episodes.h"
#include "ui/view.h"

namespace bl {

template <typename V>
class GuideState : public ui::State<V> {
 public:
  void dispose() override {
    _progress = {};
    _marks = {};
    _model.reset();
  }

 protected:
  // Opens the title's guide and follows progress and marks until disposed.
  void openGuide(GuideTitle title) {
    const std::int64_t contentId = title.contentId;
    _model = std::make_unique<EpisodeGuideModel>(std::move(title),
                                                 [this](const std::function<void()>& f) { this->setState(f); });
    _progress = ContinueWatching::instance().listen([this] { this->setState(); });
    _marks = WatchedEpisodes::instance().listen([this] { this->setState(); });
    base::spawn(_model->openGuide());
    base::spawn(PlaybackProgressSync::instance().refreshWatched(contentId));
  }
  const EpisodeGuideModel& m() const { return *_model; }

  void saveEpisode(std::string key, std::int64_t index, std::string label, bool watched) {
    reportRefusal(_model->setWatched(std::move(key), index, std::move(label), watched), this->context(),
                  _alive.guard());
  }
  void saveSeason(std::string key, std::vector<GuideEpisode> episodes, bool watched) {
    reportRefusal(_model->setSeasonWatched(std::move(key), std::move(episodes), watched), this->context(),
                  _alive.guard());
  }

  std::unique_ptr<EpisodeGuideModel> _model;
  base::Subscription _progress, _marks;
  base::AliveFlag _alive;
};

}  // namespace bl
