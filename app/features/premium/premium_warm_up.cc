#include "features/premium/premium_warm_up.h"

#include <set>
#include <string>
#include <utility>

#include "core/theme/app_typography.h"
#include "ui/warm_up.h"

namespace bl {

namespace {

// Titles, prices ("≈ 35 ETB/week", "₹199", "₦2,500", "GH₵12"), dates and dashes.
const std::string kSample = std::string(ui::kAsciiSample) + "·≈—–₹₦₵…";

std::vector<ui::TextSpan> spansOf(const std::vector<ui::TextStyle>& looks) {
  std::vector<ui::TextSpan> spans;
  for (const ui::TextStyle& st : looks) spans.push_back({.text = kSample, .style = st});
  return spans;
}

}  // namespace

std::vector<ui::TextSpan> premiumWarmUpSpans() {
  using T = AppTypography;
  const ui::Color ink = ui::Color::white;
  // The hero, the perks and the method cards: what the first layout of the sales face needs.
  std::vector<ui::TextSpan> spans =
      spansOf({T::prose(ink, 11.5, {.weight = 700}), T::head(32, {.weight = 700}), T::head(14.5, {.weight = 700}),
               T::prose(ink, 13), T::prose(ink, 11.5, {.weight = 600}), T::prose(ink, 14.5, {.weight = 600}),
               T::prose(ink, 14), T::prose(ink, 12), T::head(20, {.weight = 700}), T::prose(ink, 12, {.weight = 600})});
  // The method cards' flags: the emoji face is loaded once, each flag's picture decoded once.
  spans.push_back({.text = "🇪🇹🇮🇳", .style = T::prose(ink, 14)});
  // The plans, their badges and the checkout button, once the offer lands.
  for (ui::TextSpan& span :
       spansOf({T::body(14, {.weight = 700}), T::body(13, {.weight = 600}), T::head(16, {.weight = 700}),
                T::prose(ink, 12.5), T::prose(ink, 10.5, {.weight = 800}), T::prose(ink, 12.5, {.weight = 700}),
                T::head(15, {.weight = 700}), T::head(15, {.weight = 600}), T::prose(ink, 15, {.weight = 600}),
                T::prose(ink, 15)}))
    spans.push_back(std::move(span));
  return spans;
}

base::Task<void> warmUpPremiumText(double textScale, double pixelRatio) {
  static std::set<std::pair<double, double>> warmed;
  if (!warmed.insert({textScale, pixelRatio}).second) co_return;
  auto warming = ui::warmUpText(premiumWarmUpSpans(), textScale, pixelRatio);
  co_await warming;
}

}  // namespace bl
