#pragma once
// The rows of the circle settings sheet: cover tiles, members, people found,
// its text and danger buttons, and its yes-or-no question.

#include <functional>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/circle/data/circle_models.h"
#include "ui/view.h"

namespace bl {

struct CoverChoiceOptions {
  bool selected = false;
  std::function<void()> onTap;
  std::optional<CircleFilm> film;  // none: the automatic choice
  std::string label;
};
ui::Ref CoverChoice(CoverChoiceOptions o);

struct MemberRowOptions {
  CircleMember member;
  std::function<void()> onRemove;  // none: not offered
  bool busy = false;
};
ui::Ref MemberRow(MemberRowOptions o);

struct FoundRowOptions {
  SocialUser person;
  bool busy = false;
  std::function<void()> onAdd;
};
ui::Ref FoundRow(FoundRowOptions o);

ui::Ref SettingsTextButton(const std::string& label, std::function<void()> onTap, const std::string& key);
ui::Ref DangerButton(const std::string& label, std::function<void()> onTap, const std::string& key);

struct CircleQuestion {
  std::string title, body, confirm;
};
// True only for the confirm answer; Cancel and a dismissal answer false.
base::Task<bool> confirmCircleAction(ui::Context& cx, CircleQuestion q);

}  // namespace bl
