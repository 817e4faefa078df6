/*
 * Prepares the text, icons and arrow decoration the home will draw, and measures how long ready
 * content had to wait for that. Two local lists name the looks, and the warm-up functions pass
 * them to the ui library at the given pixel ratio. HomeWarmUp is the one shared gate: begin starts
 * a run, after which end and contentReady may come in either order, and the later one writes the
 * log line.
 */
#include "features/home/screen/home_warm_up.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/log/log.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlay_circle_button.h"
#include "features/home/widgets/home_header.h"
#include "features/home/widgets/home_hero.h"
#include "features/home/widgets/rail_controls.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

// The characters of titles, counts, dates and ratings.
const std::string kSample = std::string(ui::kAsciiSample) + "·★…";

// homeTextStyles returns a fresh list, so its styles can be moved out. The wordmark is added apart
// because it brings its own text.
std::vector<ui::TextSpan> textLooks() {
  std::vector<ui::TextSpan> spans;
  for (ui::TextStyle& st : homeTextStyles()) spans.push_back({.text = kSample, .style = std::move(st)});
  spans.push_back(brisaWordmarkSpan(ui::Color::white, ui::Color::white, 24));
  return spans;
}

// Holds the icon by reference, so the icon must outlive the list.
struct IconLook {
  const IconData& icon;
  double size;
  ui::Color color;
  std::optional<double> stroke;
};

// Each size, colour and stroke is a look of its own, so one icon may be listed more than once:
// chevronRight appears at 20 for the hero and at 16 for the headings.
std::vector<IconLook> iconLooks(const AppColors& p) {
  const ui::Color white = ui::Color::white, dimWhite = white.withOpacity(0.85);
  std::vector<IconLook> icons = {
      // Hero: its buttons and arrows.
      {AppIcons::play, 16, p.background, std::nullopt},
      {AppIcons::downloadTray, 16, white, std::nullopt},
      {AppIcons::chevronLeft, 20, dimWhite, 1.8},
      {AppIcons::chevronRight, 20, dimWhite, 1.8},
      // Rail headings and the cards: rating and the poster's buttons.
      {AppIcons::chevronRight, 16, p.mutedText, std::nullopt},
      {AppIcons::star, 12, kRatingAmber, std::nullopt},
      {AppIcons::playCircle, 15, p.brand, 1.8},
      {AppIcons::bookmarkPlus, 16, white, 1.8},
      {AppIcons::eye, 16, white, 1.8},
      {AppIcons::downloadTray, 16, dimWhite, 1.8},
  };
  // The type filter's chips, picked and not.
  for (ContentTypeFilter f : kContentTypeFilters) {
    icons.push_back({iconOf(f), 15, p.onPrimary, std::nullopt});
    icons.push_back({iconOf(f), 15, p.text, std::nullopt});
  }
  return icons;
}

}  // namespace

std::vector<ui::TextStyle> homeTextStyles() {
  using T = AppTypography;
  return {
      // Hero: title, chip, facts, plot, buttons.
      T::head(44, {.weight = 700}),
      T::body(12, {.weight = 600}),
      T::body(13),
      T::prose(ui::Color::white, 14),
      T::body(14, {.weight = 600}),
      // Header tabs and badges.
      T::body(13, {.weight = 500}),
      T::body(10.5, {.weight = 600}),
      // Rail headings, their tabs and the cards' titles and facts.
      T::head(16, {.weight = 500}),
      T::body(12, {.weight = 500}),
      T::head(14, {.weight = 500}),
      T::body(14, {.weight = 500}),
      T::body(14),
      // The top ten's rank numerals.
      T::head(104, {.weight = 800}),
  };
}

base::Task<void> warmUpHomeText(double textScale, double pixelRatio) {
  auto warming = ui::warmUpText(textLooks(), textScale, pixelRatio);
  co_await warming;
}

void warmUpHomeIcons(const AppTheme& theme, double pixelRatio) {
  const AppColors& p = theme.colors;
  for (const IconLook& i : iconLooks(p))
    ui::warmUpSvg(iconSvg(i.icon, i.color, i.stroke), {i.size, i.size}, pixelRatio);
  // The hero's arrows: their shadow is the costliest thing its first frame would blur.
  ui::warmUpDecoration({kHeroArrowDiameter, kHeroArrowDiameter}, overlayCircleDecoration(), pixelRatio);
}

HomeWarmUp& HomeWarmUp::instance() {
  static HomeWarmUp gate;
  return gate;
}

// Clears the former run's stamps, so a new run is timed and logged afresh.
void HomeWarmUp::begin() {
  _begunAt = Clock::now();
  _endedAt.reset();
  _contentAt.reset();
  _logged = false;
}

void HomeWarmUp::end() {
  // Ignored before begin and after the first end, so listeners are notified once a run.
  if (!_begunAt || _endedAt) return;
  _endedAt = Clock::now();
  if (_contentAt) logWait();
  _ended.notify();
}

void HomeWarmUp::contentReady() {
  // The home calls this on every build with content; only the first call of a run sets the time.
  if (!_begunAt || _contentAt) return;
  _contentAt = Clock::now();
  if (_endedAt) logWait();
}

void HomeWarmUp::logWait() {
  if (std::exchange(_logged, true)) return;
  // Needs both stamps. Content at 900 ms and an end at 1200 ms give 300; content that came after
  // the end would give a negative wait and is logged as 0.
  const auto waited = std::max(Clock::duration::zero(), *_endedAt - *_contentAt);
  base::debugLog("startup", "the home's content waited " +
                                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) +
                                " ms for the warm-up");
}

void HomeWarmUp::resetForTest() {
  // With no begin stamp, end and contentReady do nothing until the next begin.
  _begunAt.reset();
  _endedAt.reset();
  _contentAt.reset();
  _logged = false;
}

}  // namespace bl
