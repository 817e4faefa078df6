/*
 * Puts the network notices into one shared pill, a translucent dark capsule with a leading mark
 * and a short text. The arguments alone decide the mark and the words, and nothing is kept between
 * calls, so the caller has to rebuild the notice when the connection changes.
 */
#include "features/player/widgets/connection_notice.h"

#include "core/i18n/tr.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "features/player/widgets/loading_ring.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// IgnorePointer lets touches pass through the pill to whatever lies beneath it. The row is only as
// wide as its content, and Flexible lets a long text shrink and end in an ellipsis after maxLines
// instead of overflowing.
ui::Ref pill(ui::Ref lead, const std::string& text, int maxLines) {
  return ui::IgnorePointer(
      ui::Box({.padding = {14, 9, 16, 9},
               .decoration = {.color = ui::Color(0xD9111111),
                              .radius = ui::Radius(100),
                              .border = ui::Border::all(ui::Color(0x26FFFFFF), 1)}},
              ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                      {lead, ui::Gap(10),
                       ui::Flexible(ui::Text(text, {.style = {.size = 13, .color = ui::Color(0xD9FFFFFF)},
                                                    .maxLines = maxLines,
                                                    .align = ui::TextAlign::center,
                                                    .overflow = ui::TextOverflow::ellipsis}))})));
}

ui::Ref crossMark() { return AppIcon(AppIcons::close, {.size = 16, .stroke = 2, .color = ui::Color(0xD9FFFFFF)}); }

}  // namespace

ui::Ref ConnectionNotice(bool offline) {
  if (offline) return pill(crossMark(), tr("No internet connection · reconnecting when it’s back"), 1);
  return pill(LoadingRing({.size = 18, .label = tr("Reconnecting")}), tr("Reconnecting…"), 1);
}

ui::Ref PartialEdgeNotice() {
  return pill(crossMark(),
              tr("The rest of this video isn’t downloaded yet · connect to the internet and it carries on"), 2);
}

}  // namespace bl
