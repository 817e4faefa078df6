#pragma once
// The desktop episode guide's season rail: equal cards 276 apart, built as
// they scroll into view, with arrows while the pointer is over the rail, and
// the episode card with its still, overlays, heading and right-click menu.
//
//   ui::Keyed(ui::Key(identity), ui::make<GuideRail>(GuideRail::Options{.height = 195, .itemCount = n, ...}))

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

inline constexpr double kGuideCardWidth = 264;
inline constexpr double kGuideStillHeight = 148.5;
inline constexpr double kGuideStride = 276;

// The step of one arrow click for a viewport of this width, in pixels.
double guideRailStep(double viewportWidth);

class GuideRail : public ui::StatefulView {
 public:
  struct Options {
    double height = 0;
    int itemCount = 0;
    std::optional<int> initialIndex;
    std::function<ui::Ref(ui::Context&, int)> itemBuilder;
  };
  explicit GuideRail(Options o, ui::Key key = {}) : StatefulView(std::move(key)), o(std::move(o)) {}
  const Options o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

struct EpisodeCardFields {
  std::int64_t index = 0;
  std::optional<std::int64_t> number;
  std::string title;
  std::optional<std::string> runtime;
  std::optional<std::string> imageUrl;
  std::optional<std::string> blurhash;
  std::optional<double> progress;
  bool watched = false;
  std::function<void()> onToggleWatched;
  bool locked = false;
  bool starting = false;
  std::function<void()> onTap;
  bool comingSoon = false;
};

// "4. The Long Night", or the title alone when it reads "Episode 4".
std::string guideCardHeading(const EpisodeCardFields& f);

class EpisodeGuideCard : public ui::StatefulView {
 public:
  explicit EpisodeGuideCard(EpisodeCardFields f, ui::Key key = {}) : StatefulView(std::move(key)), f(std::move(f)) {}
  const EpisodeCardFields f;
  bool done() const { return f.watched || (f.progress && *f.progress >= 0.95); }
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
