#pragma once
// A row of franchise cards, or a note when no franchise is featured. A card's
// press opens the franchise's page.
//
//   FranchisesRail(row.franchises)

#include <optional>
#include <string>
#include <vector>

#include "base/observe/slot.h"
#include "core/api/api_franchise.h"
#include "ui/view.h"

namespace bl {

struct FranchiseLinks {
  // The franchise's page (the collection's, filled by the wiring room).
  static base::Slot<void(ui::Context&, const std::string& name, const std::string& slug,
                         const std::optional<std::string>& description)>
      openFranchise;
};

ui::Ref FranchisesRail(std::vector<ApiFranchise> franchises);

}  // namespace bl
