#pragma once
// What the home's first frame with content draws before anything else: the design system's
// faces at the sizes its header, hero, rail headings and cards use, and their icons in the
// theme's colours. Drawn once off screen, before the home's answers arrive, so that frame
// pays for laying out and painting them, not for loading fonts and parsing icons.

#include "base/async/task.h"
#include "core/theme/app_theme.h"

namespace bl {

// The faces, on a worker (the colours of text do not change what is matched).
base::Task<void> warmUpHomeText(double textScale, double pixelRatio);
// The icons, in theme's colours, and the hero's round buttons.
void warmUpHomeIcons(const AppTheme& theme, double pixelRatio);

}  // namespace bl
