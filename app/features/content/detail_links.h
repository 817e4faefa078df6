#pragma once
// What the title page reaches in features it may not include: the watch party's
// episode lookup, the TV line, the watch-together entry and a viewer's profile.
// Each is a slot the wiring room fills when its feature lands; while empty the
// page runs without it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/later_subsystems.h"
#include "ui/view.h"

namespace bl {

struct DetailTitleRef {
  std::int64_t contentId = 0;
  std::string title;
  std::optional<std::string> poster;
  bool isSeries = false;
  std::string backdropUrl;
};

class DetailLinks {
 public:
  // The season key and episode index of a season and episode number in the title's stream catalogue.
  static inline base::Slot<base::Task<std::optional<std::pair<std::string, std::int64_t>>>(
      std::int64_t contentId, std::int64_t season, std::int64_t episode)>
      partyEpisode{"DetailLinks.partyEpisode"};
  // The TV line of a premium viewer and the watch-together entry; nothing while empty.
  static inline base::Slot<ui::Ref(DetailTitleRef)> castTitleLine{"DetailLinks.castTitleLine"};
  static inline base::Slot<ui::Ref(DetailTitleRef)> watchTogether{"DetailLinks.watchTogether"};
  // The public profile of a username (already trimmed, without its "@"), with the name and picture it shows.
  static inline base::Slot<void(ui::Context&, std::string username, std::string name,
                                std::optional<std::string> avatarUrl)>
      openUserProfile{"DetailLinks.openUserProfile"};
};

}  // namespace bl
