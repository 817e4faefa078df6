#include "features/me/widgets/settings_warm_up.h"

#include <string>
#include <utility>
#include <vector>

#include "core/theme/app_typography.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

// The characters of labels, addresses, counts and dates.
const std::string kSample = std::string(ui::kAsciiSample) + "·…—½";

std::vector<ui::TextStyle> textLooks() {
  using T = AppTypography;
  const ui::Color ink = ui::Color::white;
  return {
      // Card titles, headings and buttons.
      T::head(14), T::head(16), T::head(18), T::head(18, {.weight = 600}), T::head(13.5, {.weight = 600}),
      T::head(14.5, {.weight = 600}),
      // Rows, chips, labels and notes.
      T::body(10.5, {.weight = 600}), T::body(11, {.weight = 600}), T::body(11.5), T::body(11.5, {.weight = 600}),
      T::body(12), T::body(12.5),
      T::body(12.5, {.weight = 500}), T::body(13), T::body(13, {.weight = 600}), T::body(13.5),
      T::body(13.5, {.weight = 500}), T::body(13.5, {.weight = 600}), T::body(14), T::body(14, {.weight = 600}),
      // Subtitles and explanations.
      T::prose(ink, 11.5), T::prose(ink, 12.5), T::prose(ink, 13), T::prose(ink, 13.5), T::prose(ink, 14.5),
      T::prose(ink, 14, {.weight = 500}), T::prose(ink, 14, {.weight = 700}), T::prose(ink, 14.5, {.weight = 700}),
      T::prose(ink, 15, {.weight = 700}),
  };
}

}  // namespace

base::Task<void> warmUpTextLooks(std::vector<ui::TextStyle> styles, double textScale, double pixelRatio) {
  std::vector<ui::TextSpan> spans;
  for (ui::TextStyle& st : styles) spans.push_back({.text = kSample, .style = std::move(st)});
  auto warming = ui::warmUpText(std::move(spans), textScale, pixelRatio);
  co_await warming;
}

base::Task<void> warmUpSettingsText(double textScale, double pixelRatio) {
  auto warming = warmUpTextLooks(textLooks(), textScale, pixelRatio);
  co_await warming;
}

}  // namespace bl
