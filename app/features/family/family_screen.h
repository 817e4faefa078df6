#pragma once
// The family screen: for a viewer in no family, the way to start a family
// plan and a field for a pasted invite; for the owner, the family's people and
// invite links with invite, share, copy, cancel and remove; for a member, the
// people and the way out. One write runs at a time. FamilyEntryCard is the
// Me tab's way in.

#include <memory>

#include "base/async/task.h"
#include "ui/view.h"

namespace ui {
class Route;
}

namespace bl {

// Opens the family screen on the root navigator ("/family"), or goes back to the one it
// opened while that one is still there; completes when the screen closes.
base::Task<> openFamily(ui::Context& cx);

class FamilyScreen : public ui::StatefulView {
 public:
  FamilyScreen() = default;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// A family's card that opens the family screen; nothing for a viewer in no family.
class FamilyEntryCard : public ui::StatefulView {
 public:
  FamilyEntryCard() = default;
  std::unique_ptr<ui::StateBase> createState() const override;
};

namespace family {
// A new "/family" page route with a family screen, remembered as the one openFamily returns to.
std::shared_ptr<ui::Route> familyRoute();
void resetForTest();
}  // namespace family

}  // namespace bl
