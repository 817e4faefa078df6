#pragma once
// The rows of the circles inbox, each 66 high: the activity entry, a circle or
// one-to-one chat, a person found by search; and the inbox's placeholder,
// failure, empty and nothing-selected faces.

#include <functional>
#include <optional>
#include <string>

#include "features/circle/data/circle_models.h"
#include "ui/view.h"

namespace bl {

inline constexpr double kInboxRowHeight = 66;

ui::Ref InboxActivityRow(const std::optional<ActivityItem>& latest, std::function<void()> onTap);
ui::Ref InboxCircleRow(const CircleListItem& item, bool selected, std::function<void()> onTap);

struct PersonRowOptions {
  SocialUser person;
  bool busy = false;
  std::function<void()> onTap;
  std::function<void()> onFollow;
};
ui::Ref InboxPersonRow(PersonRowOptions o);

// The second line of a person found by search; verb is "Click" or "Tap".
std::string personSubtitle(const SocialUser& person, const std::string& verb);
// "Watching now · …" for a live circle with films, else the row's own subtitle.
std::string circleRowSubtitle(const CircleListItem& item);
// The unread pill's text: the count, "99+" from 100 up.
std::string unreadText(std::int64_t count);

ui::Ref InboxSkeleton();
ui::Ref InboxFailed(std::function<void()> retry);
ui::Ref InboxEmpty(bool signedIn, std::function<void()> signIn);
ui::Ref NoCircleSelected();
// A centred note of the list ("No circle by that name.").
ui::Ref InboxNote(const std::string& text);
// A round-ended pill of a given height with a screen reader's name.
ui::Ref InboxPill(const std::string& label, double height, std::function<void()> onTap, const std::string& key);

}  // namespace bl
