/*
 * Builds a snack bar card and shows it through a messenger. showAppSnackBar finds the messenger,
 * works out the side margins from the width at hand, wraps the card in a tap handler if there is
 * an action, and replaces the bar on screen. The kind chosen by the caller settles the card's icon
 * and tint as well as how long it stays.
 */
#include "core/widgets/app_snack_bar.h"

#include <algorithm>

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/desktop_layout.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"

namespace bl {

namespace {

const IconData& kindIcon(AppSnackKind k) {
  // There is no default, so a compiler that checks enum switches can point out a new kind; info
  // leaves the switch and shares the final return. The result refers to a program-wide icon
  // constant and stays valid.
  switch (k) {
    case AppSnackKind::success:
      return AppIcons::downloadTray;
    case AppSnackKind::error:
      return AppIcons::warning;
    case AppSnackKind::info:
      break;
  }
  return AppIcons::info;
}

ui::Color kindColor(const AppColors& c, AppSnackKind k) {
  switch (k) {
    case AppSnackKind::success:
      return c.ring;
    case AppSnackKind::error:
      return c.danger;
    case AppSnackKind::info:
      break;
  }
  return c.text;
}

class SnackCard : public ui::StatelessView {
 public:
  SnackCard(std::string title, std::optional<std::string> detail, AppSnackKind kind, bool tappable)
      : ui::StatelessView(ui::Key("app-snack-card")),
        _title(std::move(title)),
        _detail(std::move(detail)),
        _kind(kind),
        _tappable(tappable) {}

  ui::Ref build(ui::Context& cx) const override {
    const AppColors& c = AppColors::of(cx);
    // One tint colours both the icon and, at 15 percent, the disc behind it, so the two cannot
    // drift apart.
    const ui::Color tint = kindColor(c, _kind);
    ui::Refs lines{ui::Text(_title, {.style = AppTypography::head(13.5, {.color = c.text}),
                                     .maxLines = 1,
                                     .softWrap = false,
                                     .overflow = ui::TextOverflow::ellipsis})};
    // Only a missing detail is skipped. An empty string still adds the gap and a text line.
    if (_detail) {
      lines.push_back(ui::Gap(2));
      lines.push_back(ui::Text(*_detail, {.style = AppTypography::prose(c.mutedText, 11.5, {.height = 1.35}),
                                          .maxLines = 2,
                                          .overflow = ui::TextOverflow::ellipsis}));
    }
    ui::Refs row{
        ui::Box({.width = 34,
                 .height = 34,
                 .decoration = {.color = tint.withOpacity(0.15), .shape = ui::Shape::circle},
                 .alignment = ui::Alignment::center},
                AppIcon(kindIcon(_kind), {.size = 16, .stroke = 2, .color = tint})),
        ui::Gap(12),
        ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(lines))),
    };
    // The text column before it is Expanded and takes the spare width, which keeps the chevron at
    // the right edge however short the title is.
    if (_tappable) {
      row.push_back(ui::Gap(8));
      row.push_back(AppIcon(AppIcons::chevronRight, {.size = 16, .color = c.mutedText}));
    }
    return ui::Box({.padding = ui::Insets::all(12),
                    .decoration = {.color = c.sheet,
                                   .radius = 16,
                                   .border = ui::Border::all(c.line.withOpacity(0.7), 1),
                                   .shadows = {{.color = ui::Color(0x59000000), .offset = {0, 10}, .blur = 28}}}},
                   ui::Row(std::move(row)));
  }

 private:
  std::string _title;
  std::optional<std::string> _detail;
  AppSnackKind _kind;
  bool _tappable;
};

}  // namespace

double AppSnackMetrics::bottomInsetFor(ui::Context& cx) { return desktopLayoutOf(cx) ? 24 : 92; }

double AppSnackMetrics::sideMarginFor(double width) {
  // Narrow widths get a fixed margin. From 600 up the bar is a centred third, but at least 320
  // wide: 600 gives (600 - 320) / 2 = 140 a side, and 1200 gives a bar of 400 with 400 a side.
  if (width < 600) return 16;
  const double barWidth = std::max(width / 3, 320.0);
  return std::max(0.0, (width - barWidth) / 2);
}

void showAppSnackBar(ui::Context& cx, std::string title, AppSnackOptions o) {
  // A messenger passed in wins over the one found from the context. With neither, the call does
  // nothing and onTap is never run.
  ui::SnackBarMessengerState* host = o.messenger ? o.messenger : ui::SnackBarMessenger::maybeOf(cx);
  if (!host) return;
  const ui::MediaData* media = ui::MediaQuery::maybeOf(cx);
  double width = media ? media->size.width : 0;
  // The messenger's own box is preferred to the window width, since it may cover only part of the
  // window. An unmounted messenger or one without a width yet keeps the window value.
  if (host->mounted()) {
    if (auto r = host->context().rect(); r && r->width > 0) width = r->width;
  }
  // Padding is taken off before the margin is worked out: 1240 with 20 on each side counts as
  // 1200.
  if (media) width -= media->padding.left + media->padding.right;
  const double side = AppSnackMetrics::sideMarginFor(width);

  // Decided once, so the chevron on the card and the tap handler around it agree.
  const bool tappable = static_cast<bool>(o.onTap);
  ui::Ref card = ui::make<SnackCard>(std::move(title), std::move(o.detail), o.kind, tappable);
  if (tappable) {
    // The handler keeps its own copy of onTap because the options are gone when this function
    // returns. It holds the messenger as a plain pointer, so the messenger must still exist when
    // the card is tapped.
    card = ui::GestureDetector({.onTap =
                                    [host, onTap = o.onTap] {
                                      // Closed first, so a snack bar the action shows is not hidden with it.
                                      host->hideCurrent();
                                      onTap();
                                    },
                                .behavior = ui::HitBehavior::opaque},
                               card);
  }
  // The old bar is closed before the new one is handed over, with a reason that tells a
  // replacement from other closings.
  host->hideCurrent(ui::SnackBarClosedReason::replaced);
  // Swiped down, it goes early.
  host->show({.content = card,
              .durationMs = AppSnackMetrics::durationMsFor(o.kind),
              .margin = {.left = side, .right = side, .bottom = AppSnackMetrics::bottomInsetFor(cx)},
              .swipeDownDistance = AppSnackMetrics::kSwipeDownDistance,
              .swipeDownVelocity = AppSnackMetrics::kSwipeDownVelocity});
}

}  // namespace bl
