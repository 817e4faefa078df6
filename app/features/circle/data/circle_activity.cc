/*
 * Gathers raw activity items into groups and lays the groups out as feed entries under day
 * headings. groupActivity decides which items belong together and sorts the groups newest first;
 * activityEntries then walks that order comparing neighbours only, so it relies on the sort. A
 * group's wording comes from phrase(), which hands verbs it does not count itself to
 * activityPhrase.
 */
#include "features/circle/data/circle_activity.h"

#include <algorithm>
#include <map>

#include "core/i18n/tr.h"
#include "features/circle/data/circle_time.h"

namespace bl {

namespace {

// Upvotes group by title, whoever the actor is; without a contentId the item's own id is used
// instead. Other verbs group by person, and items with no actor share "x", so two actorless
// "rated" items land in one group.
std::string keyOf(const ActivityItem& item) {
  if (item.verb == "upvotes") return "upvotes-" + (item.contentId ? std::to_string(*item.contentId) : item.id);
  return (item.actor ? item.actor->id : std::string("x")) + "-" + item.verb;
}

std::string circleNameOr(const ActivityItem& item) {
  return item.circleName && !item.circleName->empty() ? *item.circleName : std::string("your circle");
}

std::optional<std::string> labelOf(const ActivityGroup& g) {
  const auto t = localTimeOf(g.latest);
  return t ? std::optional(dayLabel(t->day)) : std::nullopt;
}

}  // namespace

std::int64_t ActivityGroup::total() const {
  std::int64_t sum = 0;
  for (const ActivityItem& i : items) sum += i.count.value_or(1);
  return sum;
}

std::vector<std::string> ActivityGroup::allPosters() const {
  std::vector<std::string> all;
  for (const ActivityItem& i : items) all.insert(all.end(), i.posters.begin(), i.posters.end());
  return all;
}

// Title verbs and upvotes show total(), so a single item with a count of 3 reads as 3 titles;
// joins count the items instead. lead() needs a non-empty group, which groupActivity ensures.
std::string ActivityGroup::phrase() const {
  const std::int64_t n = total();
  auto titles = [n](const char* one, const char* many) { return n == 1 ? tr(one) : trf(many, {n}); };
  if (verb == "watched") return titles("watched a title", "watched {0} titles");
  if (verb == "rated") return titles("rated a title", "rated {0} titles");
  if (verb == "reviewed") return titles("reviewed a title", "reviewed {0} titles");
  if (verb == "followed_you") return tr("started following you");
  if (verb == "circle_joined")
    return items.size() == 1 ? "joined " + circleNameOr(lead())
                             : trf("{0} people joined your circles", {static_cast<std::int64_t>(items.size())});
  if (verb == "upvotes") return trf("got {0} upvote{1}", {n, std::string(n == 1 ? "" : "s")});
  return activityPhrase(lead());
}

std::vector<ActivityGroup> groupActivity(const std::vector<ActivityItem>& items) {
  std::vector<ActivityGroup> groups;
  std::map<std::string, std::size_t> at;
  for (const ActivityItem& item : items) {
    const std::string key = keyOf(item);
    // groups.size() is the index the new group takes once pushed. An index survives the vector
    // growing, where a stored reference would not.
    auto [it, fresh] = at.try_emplace(key, groups.size());
    if (fresh) groups.push_back(ActivityGroup{.key = key, .verb = item.verb, .actor = item.actor});
    ActivityGroup& g = groups[it->second];
    g.items.push_back(item);
    // The first item sets the time even when it is empty; later ones replace it only if greater as
    // text.
    if (g.items.size() == 1 || item.at > g.latest) g.latest = item.at;
  }
  // Stable, so groups with equal times keep the order in which they first appeared. The indices in
  // the map no longer match after this.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const ActivityGroup& a, const ActivityGroup& b) { return a.latest > b.latest; });
  return groups;
}

std::string activityTitles(const ActivityItem& item) {
  const std::int64_t n = item.count.value_or(1);
  return std::to_string(n) + " title" + (n == 1 ? "" : "s");
}

std::string activityPhrase(const ActivityItem& item) {
  if (item.verb == "watched" || item.verb == "rated" || item.verb == "reviewed")
    return item.verb + " " + activityTitles(item);
  if (item.verb == "followed_you") return tr("started following you");
  if (item.verb == "upvotes") return trf("got {0} upvotes", {item.count.value_or(0)});
  if (item.verb == "circle_joined") return "joined " + circleNameOr(item);
  return item.verb;
}

std::string activityAgo(const ActivityItem& item) { return agoText(item.at); }

// Labels A, none, B give: heading A, group 0, group 1 (endsDay), heading B, group 2 (endsDay).
// Unlabelled groups ahead of the first label get no heading.
std::vector<FeedEntry> activityEntries(const std::vector<ActivityGroup>& groups) {
  std::vector<std::optional<std::string>> labels;
  labels.reserve(groups.size());
  for (const ActivityGroup& g : groups) labels.push_back(labelOf(g));
  std::vector<FeedEntry> out;
  std::optional<std::string> current;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::optional<std::string> label = labels[i] ? labels[i] : current;
    if (label && label != current) {
      out.push_back(FeedEntry{.heading = label});
      current = label;
    }
    const bool last = i + 1 == groups.size();
    // By now current is this group's day, so an unlabelled next group counts as the same day and
    // does not end it.
    const std::optional<std::string> next = last ? std::nullopt : (labels[i + 1] ? labels[i + 1] : current);
    out.push_back(FeedEntry{.endsDay = last || next != current, .group = groups[i]});
  }
  return out;
}

}  // namespace bl
