#pragma once
// The root navigator's first screen: it shows the app shell directly.

#include "features/shell/app_shell.h"
#include "ui/view.h"

namespace bl {

class ProfileGate : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context&) const override { return ui::make<AppShell>(); }
};

}  // namespace bl
