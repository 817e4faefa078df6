#include "features/content/detail_skeleton.h"

#include <algorithm>
#include <cmath>

#include "core/theme/app_typography.h"
#include "core/widgets/skeleton.h"
#include "features/shell/desktop_shell.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

ui::Ref block(std::optional<double> w, double h, double r = 8) { return ui::make<Skeleton>(w, h, r); }
ui::Ref line(double factor, double h = 12) {
  return ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = factor, .height = h});
}
ui::Ref shimmer(ui::Ref child) { return ui::make<SkeletonShimmer>(std::move(child)); }
ui::Ref column(ui::Refs children, double spacing = 0) {
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = spacing},
      std::move(children));
}
// Gaps go between blocks and not at the ends: three blocks with a gap of 6 share the width less
// 12.
ui::Ref equalRow(int n, double gap, double height, double radius) {
  ui::Refs row;
  for (int i = 0; i < n; ++i) {
    if (i) row.push_back(ui::Gap(gap));
    row.push_back(ui::Expanded(block(std::nullopt, height, radius)));
  }
  return ui::Row(std::move(row));
}
// The available width and the layout, for placeholders that follow both.
ui::Ref sized(std::function<ui::Ref(bool desktop, double width)> build) {
  return ui::LayoutBuilder([build = std::move(build)](ui::Context& cx, const ui::Constraints& k) {
    return build(DesktopShell::of(cx), k.maxWidth);
  });
}

}  // namespace

// The compact layout ignores the width. On desktop 1000 is already large: 1000 gives 48 and 999
// gives 36.
double ledeTitleSize(bool desktop, double width) { return !desktop ? 32 : width >= 1000 ? 48 : 36; }
double ledeTextWidth(bool desktop, double width) { return desktop ? std::min(width, 576.0) : width; }
// The most columns that leave each card at least 150 wide with gaps of 16: 166 is one card and its
// gap, and the added 16 makes up for the last card having none. A width of 1200 gives 1216 / 166,
// so 7. The minimum of three wins on narrow screens, where cards get smaller than 150.
int similarColumns(double width) { return std::max(3, static_cast<int>(std::floor((width + 16) / 166))); }
// At 400 the minimum of three columns applies and each card is (400 - 32) / 3, about 122.7.
double similarCardWidth(double width) {
  const int n = similarColumns(width);
  return (width - (n - 1) * 16) / n;
}

ui::Ref HeroSkeleton() { return shimmer(ui::make<Skeleton>(std::nullopt, std::nullopt, 0)); }

// The shimmer is added here and not in LedeSkeleton, because DetailSkeleton wraps that one in a
// shimmer of its own.
ui::Ref HeroLedeSkeleton(std::optional<std::string> title) { return shimmer(LedeSkeleton(std::move(title))); }

ui::Ref LedeSkeleton(std::optional<std::string> title) {
  return sized([title](bool desktop, double w) {
    const double size = ledeTitleSize(desktop, w);
    const double text = ledeTextWidth(desktop, w);
    ui::Refs parts;
    // A title that is already known is drawn as real text at its final size. Otherwise two bars as
    // high as that text stand in for it.
    if (title) {
      parts.push_back(ui::Text(*title, {.style = AppTypography::head(size, {.color = ui::Color(0xFFFFFFFF)})}));
    } else {
      parts.push_back(ui::Sized({.width = text * 0.8}, block(std::nullopt, size, 10)));
      parts.push_back(ui::Sized({.width = text * 0.5}, block(std::nullopt, size, 10)));
    }
    parts.push_back(ui::Gap(12));
    // Three bars for the three lines of a closed plot. With a text width of 576 they are 576,
    // 547.2 and 403.2 wide.
    for (double f : {1.0, 0.95, 0.7}) parts.push_back(ui::Sized({.width = text * f}, line(1, 14)));
    parts.push_back(ui::Align({.alignment = ui::Alignment::centerLeft}, block(84, 18, 9)));
    parts.push_back(ui::Gap(6));
    parts.push_back(ui::Row({block(70, 24, 12), ui::Gap(8), block(48, 24, 12), ui::Gap(8), block(48, 24, 12),
                             ui::Gap(8), block(90, 24, 12)}));
    if (!desktop) {
      parts.push_back(ui::Gap(16));
      parts.push_back(ActionsSkeleton());
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 8},
                      std::move(parts));
  });
}

ui::Ref ActionsSkeleton() {
  return sized([](bool desktop, double w) {
    return ui::Sized({.width = ledeTextWidth(desktop, w)},
                     column({equalRow(3, 6, 52, 26), equalRow(5, 8, 64, 16)}, 12));
  });
}

// The spacing of 14 under the heading is the one DetailSectionFrame uses.
ui::Ref SectionSkeleton(ui::Ref child) {
  return column({ui::Align({.alignment = ui::Alignment::centerLeft}, block(140, 20, 6)), std::move(child)}, 14);
}

ui::Ref PersonGridSkeleton(int count) {
  return sized([count](bool desktop, double w) {
    // The same sum as for similar titles, with cards of at least 132 and gaps of 12: 928 gives 940
    // / 144, so 6 columns. The compact layout stays at four whatever the width.
    const int columns = desktop ? std::max(4, static_cast<int>(std::floor((w + 12) / 144))) : 4;
    const double card = (w - (columns - 1) * 12) / columns;
    ui::Refs cards;
    for (int i = 0; i < count; ++i) {
      cards.push_back(ui::Sized({.width = card}, column({block(card, card, 12), line(0.8), line(0.5, 10)}, 6)));
    }
    return ui::Wrap({.spacing = 12, .runSpacing = 16}, std::move(cards));
  });
}

ui::Ref CreditsSkeleton() {
  return sized([](bool desktop, double w) {
    ui::Ref credits = column({SectionSkeleton(PersonGridSkeleton(4)), SectionSkeleton(PersonGridSkeleton(8))}, 32);
    // From 928 up the credits take 12 of 22 shares and the rest stays blank. The grids inside
    // measure that narrower space, not the page, so they pick fewer columns.
    if (!desktop || w < 928) return credits;
    return ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, {ui::Expanded(credits, 12), ui::Spacer(10)});
  });
}

ui::Ref RatingsStripSkeleton() {
  return column({ui::Align({.alignment = ui::Alignment::centerLeft}, block(180, 14, 7)),
                 ui::Row({block(150, 72, 14), ui::Gap(12), block(150, 72, 14)})},
                12);
}

ui::Ref ReviewsSkeleton(int count) {
  ui::Refs parts{block(std::nullopt, 96, 16), block(std::nullopt, 120, 16)};
  for (int i = 0; i < count; ++i) parts.push_back(block(std::nullopt, 110, 16));
  return column(std::move(parts), 12);
}

ui::Ref ReviewsSectionSkeleton() { return shimmer(SectionSkeleton(ReviewsSkeleton(2))); }

ui::Ref SimilarGrid(int count) {
  return sized([count](bool, double w) {
    const int columns = similarColumns(w);
    const double card = similarCardWidth(w);
    ui::Refs cards;
    // Fills at least two rows: 7 columns make 14 cards even when 6 were asked for, and 3 columns
    // make 6.
    for (int i = 0, n = std::max(2 * columns, count); i < n; ++i) cards.push_back(ui::make<SkeletonPosterCard>(card));
    return SectionSkeleton(ui::Wrap({.spacing = 16, .runSpacing = 20}, std::move(cards)));
  });
}

ui::Ref SimilarGridSkeleton() { return shimmer(SimilarGrid(6)); }

// With the stage layout only the actions are drawn and the title goes unused. The gaps of 40 and
// 64 before reviews and similar titles repeat those of DetailSections and should change with them.
ui::Ref DetailSkeleton(std::optional<std::string> title, bool stage) {
  return shimmer(
      column({stage ? ActionsSkeleton() : LedeSkeleton(std::move(title)), ui::Gap(40), CreditsSkeleton(), ui::Gap(40),
              RatingsStripSkeleton(), ui::Gap(40), SectionSkeleton(ReviewsSkeleton(2)), ui::Gap(64), SimilarGrid(6)}));
}

}  // namespace bl
