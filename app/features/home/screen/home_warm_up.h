#pragma once
// What the home's first frame with content draws before anything else: the design system's
// faces at the sizes its header, hero, rail headings and cards use, and their icons in the
// theme's colours. Drawn once off screen, before the home's answers arrive, so that frame
// pays for laying out and painting them, not for loading fonts and parsing icons.
//
// The window does not wait for it: start-up shows the shell at once, and the home holds its
// content (showing its skeleton) until the warm-up has ended.

#include <chrono>
#include <optional>
#include <vector>

#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "core/theme/app_theme.h"
#include "ui/text.h"

namespace bl {

// The faces, on a worker (the colours of text do not change what is matched).
base::Task<void> warmUpHomeText(double textScale, double pixelRatio);
// The styles of the header, hero, rail headings and cards that warmUpHomeText draws.
std::vector<ui::TextStyle> homeTextStyles();
// The icons, in theme's colours, and the hero's round buttons.
void warmUpHomeIcons(const AppTheme& theme, double pixelRatio);

// Whether the home may show its content yet: not while a warm-up begun for it runs.
class HomeWarmUp {
 public:
  static HomeWarmUp& instance();
  bool ready() const { return !_begunAt || _endedAt; }
  // Hears the end of the warm-up.
  base::Notifier& ended() { return _ended; }
  void begin();
  void end();
  // The home had its content and held it for the warm-up (from the first call on), or showed
  // it: start-up logs how long it waited, once.
  void contentReady();
  void resetForTest();

 private:
  using Clock = std::chrono::steady_clock;
  void logWait();
  std::optional<Clock::time_point> _begunAt, _endedAt, _contentAt;
  bool _logged = false;
  base::Notifier _ended;
};

}  // namespace bl
