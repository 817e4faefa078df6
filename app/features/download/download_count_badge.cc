/*
 * Draws the download count as a small pill that redraws when DownloadCount notifies. The view
 * carries only the optional ring colour; the number is read from the shared counter at each build,
 * and nothing visible is left at zero.
 */
#include "features/download/download_count_badge.h"

#include "base/observe/subscription.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/download/download_count.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

class BadgeView : public ui::StatefulView {
 public:
  explicit BadgeView(std::optional<ui::Color> ring) : ring(ring) {}
  const std::optional<ui::Color> ring;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class BadgeState : public ui::State<BadgeView> {
 public:
  void initState() override {
    _changes = DownloadCount::instance().listen([this] { setState(); });
    // Listening comes first: the recount only sets its timer when there is a listener, and its
    // change then reaches this state.
    base::spawn(DownloadCount::refresh());
  }
  // The callback captures this, so the subscription must end with the state.
  void dispose() override { _changes = {}; }

  ui::Ref build(ui::Context& cx) override {
    const int count = DownloadCount::instance().count();
    if (count == 0) return ui::Box({.width = 0, .height = 0});
    const AppColors& c = AppColors::of(cx);
    const auto& ring = view().ring;
    // A ring adds 2 on every side: height 18 becomes 22 and radius 9 becomes 11, leaving the inner
    // pill the same size.
    const double edge = ring ? 2 : 0;
    const std::string many = count == 1 ? tr("1 download") : std::to_string(count) + tr(" downloads");
    ui::SemanticsOptions said{.label = trf("{0} in progress", {many})};
    return ui::Semantics(
        std::move(said),
        ui::ExcludeSemantics(
            ui::Box({.constraints = ui::Constraints{18 + 2 * edge, ui::kInfinity, 18 + 2 * edge, 18 + 2 * edge},
                     .padding = {5 + edge, edge, 5 + edge, edge},
                     .decoration = {.color = c.brand,
                                    .radius = 9 + edge,
                                    .border = ring ? ui::Border::all(*ring, 2) : ui::Border{}},
                     .alignment = ui::Alignment::center},
                    ui::Text(downloadCountText(count),
                             {.style = AppTypography::body(10.5, {.color = c.background, .weight = 600})}))));
  }

 private:
  base::Subscription _changes;
};

// Defined down here because make_unique needs the complete BadgeState.
std::unique_ptr<ui::StateBase> BadgeView::createState() const { return std::make_unique<BadgeState>(); }

}  // namespace

ui::Ref DownloadCountBadge(std::optional<ui::Color> ring) { return ui::make<BadgeView>(ring); }

std::string downloadCountText(int count) { return count < 100 ? std::to_string(count) : "99+"; }

std::string downloadCountLabel(int count) {
  std::string amount = count == 1 ? tr("1 download") : std::to_string(count) + " downloads";
  return trf("{0} in progress", {amount});
}

}  // namespace bl
