#pragma once
// The theme above the whole app: built from the appearance preference and
// rebuilt (gliding over 200 ms) whenever the viewer's look or accent changes,
// and, for the look "system", whenever the desktop turns light or dark.
//
//   ui::make<bl::AppThemeRoot>(navigator)

#include <string_view>

#include "base/observe/subscription.h"
#include "core/theme/app_look.h"
#include "ui/view.h"

namespace bl {

// The look painted for a stored look id: "system" is the light look while the
// desktop prefers light, else the dark one.
const AppLook& shownLook(std::string_view lookId);

class AppThemeRoot : public ui::StatefulView {
 public:
  explicit AppThemeRoot(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
