#pragma once
// The activity feed's rules: items gathered into groups, the sentence each
// reads as, and the feed's entries under day headings. Pure functions of the
// items, the base clock and the local zone.

#include <optional>
#include <string>
#include <vector>

#include "features/circle/data/circle_models.h"

namespace bl {

struct ActivityGroup {
  std::string key;
  std::string verb;
  std::optional<SocialUser> actor;
  std::vector<ActivityItem> items;  // in the service's order
  std::string latest;

  const ActivityItem& lead() const { return items.front(); }
  // The items' counts, an absent count counting as 1.
  std::int64_t total() const;
  std::vector<std::string> allPosters() const;
  std::string phrase() const;
};

// One group per person and verb (upvotes: per reviewed title), newest first.
std::vector<ActivityGroup> groupActivity(const std::vector<ActivityItem>& items);

// The sentence after the actor's name.
std::string activityPhrase(const ActivityItem& item);
// "3 titles", "1 title".
std::string activityTitles(const ActivityItem& item);
std::string activityAgo(const ActivityItem& item);

struct FeedEntry {
  bool endsDay = false;
  std::optional<ActivityGroup> group;
  std::optional<std::string> heading;
};

// Headings where the day changes; a group without a time joins the day above it.
std::vector<FeedEntry> activityEntries(const std::vector<ActivityGroup>& groups);

}  // namespace bl
