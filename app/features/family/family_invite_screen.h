#pragma once
// The invitation screen: what an invite code stands for, who invites and how
// large the family is, joining with the viewer's own account, every reason
// joining is not possible, and the road to sign in.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace ui {
class NavigatorState;
}

namespace bl {

// Pushes "/family/join" on the root navigator for the code in text (none: no valid code);
// completes when that screen (or the family screen that replaced it) closes.
base::Task<> openFamilyInvite(ui::Context& cx, std::string text);
base::Task<> openFamilyInvite(ui::NavigatorState& root, std::string text);

// The viewer's text for an invitation refusal code.
std::string familyRefusalText(const std::optional<std::string>& code, std::optional<std::int64_t> until = {});

class FamilyInviteScreen : public ui::StatefulView {
 public:
  explicit FamilyInviteScreen(std::optional<std::string> code) : code(std::move(code)) {}
  const std::optional<std::string> code;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
