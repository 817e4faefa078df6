#pragma once
// The theme above the whole app: built from the appearance preference and
// rebuilt (gliding over 200 ms) whenever the viewer's look or accent changes.
//
//   ui::make<bl::AppThemeRoot>(navigator)

#include "base/observe/subscription.h"
#include "ui/view.h"

namespace bl {

class AppThemeRoot : public ui::StatefulView {
 public:
  explicit AppThemeRoot(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
