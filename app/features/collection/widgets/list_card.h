#pragma once
// One user list as a card: a fanned collage of up to five posters, the name,
// the description, a meta line and the viewer's progress when known; and the
// owner line under it on the public lists screen: owner, saves and votes.

#include <functional>

#include "base/observe/slot.h"
#include "features/collection/data/list_item.h"
#include "ui/view.h"

namespace bl {

struct CollectionLinks {
  // Another user's public profile (display name, username, picture); the profiles subsystem fills it.
  static base::Slot<void(ui::Context&, const std::string& displayName, const std::string& username,
                         const std::optional<std::string>& avatarUrl)>
      openUserProfile;
};
// Trims the username and drops a leading "@"; nothing for an empty one.
void openUserProfile(ui::Context& cx, const std::string& displayName, const std::string& username,
                     const std::optional<std::string>& avatarUrl);

// Where poster i of n stands in the fan, in percent of the collage's width; the turn in degrees.
struct FanSlot {
  double widthPercent = 0;
  double leftPercent = 0;
  double degrees = 0;
};
FanSlot fanSlot(int i, int n);

// Percent watched, 0..100; none without a count or without titles.
std::optional<int> listProgressPercent(const ListItem& item);

ui::Ref ListCard(ListItem item, std::function<void()> onTap);
ui::Ref ListOwnerRow(ListItem item, std::function<void(int vote)> onVote);

}  // namespace bl
