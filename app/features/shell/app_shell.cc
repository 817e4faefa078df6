#include "features/shell/app_shell.h"

#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

ui::Ref AppShell::build(ui::Context&) const {
  return ui::Box({.decoration = {.color = ui::Color(0xFF0E0E0D)}},
                 ui::Center(ui::Text("Brisalune", {.style = {.size = 44, .weight = 600, .color = ui::Color(0xFFF2EFE8),
                                                            .letterSpacing = -0.2}})));
}

}  // namespace bl
