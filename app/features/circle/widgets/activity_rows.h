#pragma once
// The activity feed's views: one row per group with its face, sentence,
// trailing pill or posters and fold-out lines; the day headings and the
// feed's placeholder rows.

#include <functional>
#include <string>

#include "features/circle/data/circle_activity.h"
#include "ui/view.h"

namespace bl {

using ActivityOpener = std::function<std::function<void()>(const ActivityItem&)>;

struct ActivityRowOptions {
  ActivityGroup group;
  bool followedBack = false;
  bool busy = false;
  std::function<void()> onFollowBack;
  std::function<void()> onOpen;     // the lead's open action
  std::function<void()> onProfile;  // the actor's profile
  ActivityOpener opener;            // the open action of any item
  bool divider = false;
};

class ActivityRow : public ui::StatefulView {
 public:
  ActivityRow(ActivityRowOptions o, ui::Key key) : StatefulView(std::move(key)), options(std::move(o)) {}
  const ActivityRowOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref ActivityDayHeading(const std::string& text, bool first);
ui::Ref ActivityRowSkeleton(int index);
// Keeps its child at most 814 wide, centred at the top.
ui::Ref ActivityMeasure(ui::Ref child);

// The subject before a group's sentence.
std::string activitySubject(const ActivityGroup& g);

}  // namespace bl
