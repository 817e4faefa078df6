#pragma once
// The app shell: the frame every tab screen lives in. Until the shell's tabs
// and sidebar land it shows the wordmark on the app's background.

#include "ui/view.h"

namespace bl {

class AppShell : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl
