#include "features/shell/shell_snack.h"

#include <limits>

#include "features/shell/shell_look.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/navigation/snack_bar.h"
#include "ui/text.h"

namespace bl {

namespace {

ui::Color kindColor(const ShellColors& c, ShellSnackKind k) {
  switch (k) {
    case ShellSnackKind::success:
      return ui::Color(0xFF2DD4BF);
    case ShellSnackKind::error:
      return c.danger;
    case ShellSnackKind::info:
      return c.ring;
  }
  return c.ring;
}

bool present(ui::SnackBarMessengerState* host, ShellSnackOptions o) {
  if (!host) return false;
  const std::int64_t duration = o.persistent ? std::numeric_limits<std::int32_t>::max()
                                             : o.durationMs.value_or(o.kind == ShellSnackKind::error ? 5000 : 3000);
  auto content = ui::Builder([o, host](ui::Context& cx) -> ui::Ref {
    const ShellColors& c = shellColors(cx);
    const ui::Color tint = kindColor(c, o.kind);
    ui::Refs text{ui::Text(o.title, {.style = headStyle(13.5, c.text, 600),
                                     .maxLines = 1,
                                     .softWrap = false,
                                     .overflow = ui::TextOverflow::ellipsis})};
    if (o.detail) {
      text.push_back(ui::Gap(2));
      text.push_back(
          ui::Text(*o.detail, {.style = {.family = "Urbanist", .size = 11.5, .color = c.mutedText, .height = 1.35},
                               .maxLines = 2,
                               .overflow = ui::TextOverflow::ellipsis}));
    }
    ui::Refs row{
        ui::Box(
            {.width = 34, .height = 34, .decoration = {.color = tint.withOpacity(0.15), .shape = ui::Shape::circle}}),
        ui::Gap(12),
        ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(text)))};
    if (o.actionLabel) {
      row.push_back(ui::Gap(8));
      row.push_back(ui::Text(*o.actionLabel, {.style = headStyle(13, c.ring, 600)}));
    }
    ui::Ref card =
        ui::Box({.padding = ui::Insets::all(12),
                 .decoration = {.color = c.sheet,
                                .radius = 16,
                                .border = ui::Border::all(c.line.withOpacity(0.7), 1),
                                .shadows = {{.color = ui::Color(0x59000000), .offset = {0, 10}, .blur = 28}}}},
                ui::Row(std::move(row)));
    if (!o.onTap) return card;
    return ui::GestureDetector({.onTap =
                                    [host, tap = o.onTap] {
                                      host->hideCurrent();
                                      tap();
                                    },
                                .behavior = ui::HitBehavior::opaque},
                               card);
  });
  host->show({.content = content, .durationMs = duration, .margin = {16, 0, 16, 16}});
  return true;
}

}  // namespace

const ui::GlobalKey& rootMessengerKey() {
  static const ui::GlobalKey key;
  return key;
}

bool showRootSnack(ShellSnackOptions o) {
  return present(rootMessengerKey().currentState<ui::SnackBarMessengerState>(), std::move(o));
}

bool showShellSnack(ui::Context& cx, ShellSnackOptions o) {
  auto* host = rootMessengerKey().currentState<ui::SnackBarMessengerState>();
  if (!host) host = ui::SnackBarMessenger::maybeOf(cx);
  return present(host, std::move(o));
}

}  // namespace bl
