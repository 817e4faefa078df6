#include "features/me/stats_warm_up.h"

#include <utility>
#include <vector>

#include "core/theme/app_typography.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

// The characters of titles, names, labels and counts.
constexpr const char* kSample =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~·…—½";

std::vector<ui::TextSpan> textLooks() {
  using T = AppTypography;
  const ui::Color ink = ui::Color::white;
  std::vector<ui::TextStyle> styles = {
      // The cards' titles and subtitles, and their notes.
      T::head(19, {.weight = 600}),
      T::body(12),
      // Column values and labels; bar labels and values; group labels.
      T::body(9),
      T::body(10.5),
      T::body(12.5),
      T::head(12.5, {.weight = 500}),
      T::body(10.5, {.weight = 600}),
      // The ratings' average and count.
      T::head(30),
      T::body(12.5),
      // Milestone rings: the share, the count, the title and the subtitle.
      T::head(0.2 * 116, {.weight = 600}),
      T::prose(ink, 11, {.weight = 500}),
      T::head(13.5, {.weight = 600}),
      T::prose(ink, 11),
      // People: the initial, the name and the films; the show-more pill.
      T::head(20, {.weight = 600}),
      T::prose(ink, 13, {.weight = 600}),
      T::prose(ink, 12),
      T::head(12.5, {.weight = 600}),
      // The picks' reasons.
      T::body(11.5),
  };
  std::vector<ui::TextSpan> spans;
  for (ui::TextStyle& st : styles) spans.push_back({.text = kSample, .style = std::move(st)});
  return spans;
}

}  // namespace

base::Task<void> warmUpStatsText(double textScale, double pixelRatio) {
  auto warming = ui::warmUpText(textLooks(), textScale, pixelRatio);
  co_await warming;
}

}  // namespace bl
