/*
 * Cuts the reaction set into rows of eight and turns each emoji into a tappable cell. A tap runs
 * the cell's callback, which hands that emoji to the caller's onPick.
 */
#include "features/watch_party/widgets/party_emoji_grid.h"

#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "features/watch_party/data/watch_party_api.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl::party {

ui::Ref PartyEmojiCell(const std::string& text, const std::string& label, double size, double height, double ink,
                       std::function<void()> onTap, ui::TextStyle style) {
  // The caller's style is merged over the body face, so what it sets wins.
  const ui::TextStyle face = AppTypography::body(size).merge(style);
  ui::Ref cell = ui::Sized({.height = height},
                           ui::Center(ui::Box({.width = ink * 2, .height = ink * 2, .alignment = ui::Alignment::center},
                                              ui::Text(text, {.style = face, .maxLines = 1}))));
  return Tactile({.onTap = std::move(onTap), .scale = 0.9, .semanticLabel = label}, cell);
}

ui::Ref PartyEmojiGrid(PartyEmojiGridOptions o) {
  const std::vector<std::string>& all = reactionSet();
  ui::Refs rows;
  // Stepping by 8 and stopping at the set's end handles a short last row too, though its fewer
  // cells would then each be wider.
  for (std::size_t at = 0; at < all.size(); at += 8) {
    ui::Refs cells;
    for (std::size_t i = at; i < std::min(all.size(), at + 8); ++i) {
      const std::string emoji = all[i];
      // Each cell copies onPick and its emoji, because the options and loop variables are gone by
      // the time of a tap. At size 19 a cell is 36.1 high with an ink radius of 21.
      cells.push_back(
          ui::Expanded(PartyEmojiCell(emoji, emoji, o.size, 1.9 * o.size, o.size + 2, [pick = o.onPick, emoji] {
            if (pick) pick(emoji);
          })));
    }
    rows.push_back(ui::Row(std::move(cells)));
  }
  return ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(rows));
}

}  // namespace bl::party
