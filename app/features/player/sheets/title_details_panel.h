#pragma once
// The side panel both player screens open from their details command: the
// playing title's backdrop, meta line, ratings and genres, plot, cast and crew
// and studios. A tapped person or studio closes the panel with a link.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/slot.h"
#include "ui/view.h"

namespace bl {

// What the panel shows of a title's detail.
struct TitleFacts {
  struct Person {
    std::optional<std::int64_t> personId;
    std::string name;
    std::string role;
    std::optional<std::string> photo;
  };
  struct Studio {
    std::optional<std::int64_t> id;
    std::string title;
    std::optional<std::string> photo;
  };
  std::string title;
  std::string backdropUrl;
  int year = 0;
  int runtimeMinutes = 0;
  int seasonCount = 0;
  std::string parentalRating;
  std::vector<std::string> genres;
  std::string plotSummary;
  std::vector<Person> directors, actors;
  std::vector<Studio> studios;
  std::optional<double> imdbRating, tmdbRating;
  std::optional<int> rottenTomatoesRating, metacriticRating;
};

// The title's detail read from the service (GET "/api/content/<id>"), only the
// fields the panel shows; fails with the service's error. The default loader
// until the title page's own detail record can be handed over.
base::Task<TitleFacts> fetchTitleFacts(std::int64_t contentId);
TitleFacts titleFactsFromJson(const base::Json& j);

struct TitleLink {
  std::optional<std::string> imageUrl;
  std::string name;
  std::optional<std::int64_t> personId;
  std::vector<std::string> roles;
  std::optional<std::int64_t> studioId;
};

// "2019  ·  3 seasons  ·  TV-14"
std::string titleMetaLine(const TitleFacts& facts);
// "1h 35m", "2h", "45m"
std::string runtimeText(int minutes);
// "IMDb 7.4", "RT 91%", "MC 80", and "TMDB 6.8" only without an IMDb rating.
std::vector<std::string> ratingTexts(const TitleFacts& facts);

struct TitleDetailsPanelOptions {
  std::int64_t contentId = 0;
  std::string heading;  // shown while the detail loads
  std::function<base::Task<TitleFacts>(std::int64_t)> load = fetchTitleFacts;
  // Called with the link of a tapped person or studio; absent: faces and studios are inert.
  std::function<void(TitleLink)> onLink;
  std::function<void()> onClose;
};

// Opens the page of a tapped person or studio after leaving the player (leave
// answers whether it did). Filled at start-up with the shell's opener; while
// empty, faces and studios are inert.
class TitleDetailsHooks {
 public:
  static base::Slot<base::Task<>(ui::Context&, TitleLink, std::function<base::Task<bool>()> leave)> openLink;
};

class TitleDetailsPanel : public ui::StatefulView {
 public:
  explicit TitleDetailsPanel(TitleDetailsPanelOptions o) : options(std::move(o)) {}
  const TitleDetailsPanelOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
