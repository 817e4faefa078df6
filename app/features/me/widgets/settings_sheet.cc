#include "features/me/widgets/settings_sheet.h"

#include <utility>

#include "core/theme/app_colors.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"

namespace bl {

ui::Ref SettingsSheetFrame(ui::Context& cx, const ui::GlobalKey& messenger, ui::Refs column, SettingsSheetLook look) {
  const AppColors& c = AppColors::of(cx);
  const ui::MediaData& m = ui::MediaQuery::of(cx);
  ui::Ref body = ui::Padding(
      {.left = 20, .right = 20, .bottom = look.bottom + m.padding.bottom},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                 std::move(column)));
  ui::Ref box = ui::Box({.decoration = {.color = look.fill.value_or(c.sheet),
                                        .radius = sheetRadius(cx, look.radius),
                                        .border = ui::Border::all(c.line, 1)},
                         .clip = true},
                        ui::ScrollView({.shrinkWrap = true}, body));
  if (look.maxHeight) box = ui::ConstrainedBox(ui::Constraints{.maxHeight = *look.maxHeight}, box);
  return ui::Padding({.bottom = m.viewInsets.bottom}, ui::make<SheetMessenger>(messenger, box));
}

ui::Ref SettingsSheetHandle(ui::Context& cx, double width) {
  return ui::make<SheetOnly>(ui::Center(ui::Padding(
      {.top = 10}, ui::Box({.width = width, .height = 4, .decoration = {.color = AppColors::of(cx).line, .radius = 2}}))));
}

}  // namespace bl
