#include "features/me/stats_warm_up.h"

#include <vector>

#include "core/theme/app_typography.h"
#include "features/me/me_stats.h"
#include "features/me/milestones.h"
#include "features/me/widgets/settings_warm_up.h"

namespace bl {

base::Task<void> warmUpStatsTab(double textScale, double pixelRatio, AppColors colors) {
  using T = AppTypography;
  const ui::Color ink = ui::Color::white;
  std::vector<ui::TextStyle> styles = {
      // The cards' titles and subtitles, and their notes.
      T::head(19, {.weight = 600}), T::body(12),
      // Column values and labels; bar labels and values; group labels.
      T::body(9), T::body(10.5), T::body(12.5), T::head(12.5, {.weight = 500}), T::body(10.5, {.weight = 600}),
      // The ratings' average and count.
      T::head(30), T::body(12.5),
      // Milestone rings: the share, the count, the title and the subtitle.
      T::head(0.2 * kStatsRingSize, {.weight = 600}), T::prose(ink, 11, {.weight = 500}), T::head(13.5, {.weight = 600}),
      T::prose(ink, 11),
      // People: the initial, the name and the films; the show-more pill.
      T::head(20, {.weight = 600}), T::prose(ink, 13, {.weight = 600}), T::prose(ink, 12),
      T::head(12.5, {.weight = 600}),
      // The picks' reasons.
      T::body(11.5),
  };
  auto warming = warmUpTextLooks(std::move(styles), textScale, pixelRatio);
  co_await warming;
  warmUpStatsIcons(colors, pixelRatio);
  warmUpRingTrack(colors, kStatsRingSize, pixelRatio);
}

}  // namespace bl
