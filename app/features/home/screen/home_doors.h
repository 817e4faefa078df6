#pragma once
// The home's places for views of later subsystems. Each answers nothing until
// its subsystem fills it, and the home then shows nothing there or, for the
// listings, its own rail listing.
//
//   if (ui::Ref bar = HomeDoors::planExpiryBar()) page.push_back(bar);

#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/api/api_content.h"
#include "core/later_subsystems.h"
#include "ui/view.h"

namespace bl {

// A page of titles with its own loader (trending's see-all).
struct TitlesPage {
  std::string title;
  std::function<base::Task<ApiPage>()> loader;
};

class HomeDoors {
 public:
  // Under the header: the membership's last days, with a way to extend it.
  static inline base::Slot<ui::Ref()> planExpiryBar{"HomeDoors.planExpiryBar"};
  // After the hero (or first): a returning viewer's free day of Premium.
  static inline base::Slot<ui::Ref()> welcomeBackCard{"HomeDoors.welcomeBackCard"};
  // After the first row: Premium at the local price in the promotion countries.
  static inline base::Slot<ui::Ref()> countryPremiumCard{"HomeDoors.countryPremiumCard"};
  // A taste tray's see-all: the titles of its tags.
  static inline base::Slot<ui::Ref(std::vector<std::string> tags)> tagBrowseScreen{"HomeDoors.tagBrowseScreen"};
  // The generic page of titles.
  static inline base::Slot<ui::Ref(TitlesPage page)> collectionScreen{"HomeDoors.collectionScreen"};
};

}  // namespace bl
