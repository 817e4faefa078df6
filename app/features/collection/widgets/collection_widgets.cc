#include "features/collection/widgets/collection_widgets.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {
namespace {

ui::Ref pill(ui::Context& cx, const std::string& label, bool on, std::function<void()> tap, const std::string& key) {
  const AppColors& p = c(cx);
  return Tactile(
      {.onTap = std::move(tap)},
      ui::Box({.padding = ui::Insets::symmetric(12, 6), .decoration = {.color = on ? p.brand : p.card, .radius = 999}},
              ui::Text(label, {.style = AppTypography::body(12, {.color = on ? p.onPrimary : p.onCard})})),
      ui::Key(key));
}

}  // namespace

ui::Ref BackRow() {
  return ui::Builder([](ui::Context& cx) {
    const AppColors& colors = AppColors::of(cx);
    ui::Ref face =
        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                {ui::Box({.width = 36,
                          .height = 36,
                          .decoration = {.color = colors.secondary.withOpacity(0.5), .shape = ui::Shape::circle}},
                         ui::Center(AppIcon(AppIcons::chevronLeft, {.size = 18, .color = colors.text}))),
                 ui::Gap(8), ui::Text(tr("Back"), {.style = AppTypography::body(14, {.color = colors.text})})});
    return ui::Padding(
        {.left = 12, .top = 12, .bottom = 4},
        ui::Align({.alignment = ui::Alignment::centerLeft}, Tactile({.onTap =
                                                                         [&cx] {
                                                                           if (auto* nav = ui::Navigator::maybeOf(cx))
                                                                             nav->maybePop();
                                                                         }},
                                                                    face, ui::Key("back-row"))));
  });
}

ui::Ref WatchStatusBar(WatchStatusBarOptions o) {
  if (o.total < 1) return ui::Nothing();
  return ui::Builder([o](ui::Context& cx) {
    const std::int64_t toWatch = std::clamp<std::int64_t>(o.total - o.watched, 0, o.total);
    auto choice = [&](WatchStatus s, const std::string& label, std::int64_t n, const char* key) {
      return pill(
          cx, tr(label) + " " + std::to_string(n), o.status == s, [f = o.onStatus, s] { f(s); }, key);
    };
    return ui::Padding({.horizontal = 16, .vertical = 8},
                       ui::Row({choice(WatchStatus::all, "All", o.total, "status-all"), ui::Gap(6),
                                choice(WatchStatus::watched, "Watched", o.watched, "status-watched"), ui::Gap(6),
                                choice(WatchStatus::toWatch, "To watch", toWatch, "status-to-watch"), ui::Spacer(),
                                pill(
                                    cx, tr("Dim watched"), o.dim, [f = o.onDim, d = o.dim] { f(!d); }, "status-dim")}));
  });
}

ui::Ref WatchedDim(bool on, ui::Ref child) {
  return ui::AnimatedOpacity(on ? 0.35 : 1.0, {.durationMs = 200}, std::move(child));
}

ui::Ref CollectionToolbar(CollectionToolbarOptions) { return ui::Nothing(); }

}  // namespace bl
