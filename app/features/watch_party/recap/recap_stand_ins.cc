/*
 * Builds one inert chat row for a recap card: either a single-line notice that someone started
 * watching, or an author line above the message body, with a strip of reaction chips below when
 * there are reactions. Every part is pushed into one column, whose side depends on whether the
 * message is the viewer's own.
 */
#include "features/watch_party/recap/recap_stand_ins.h"

#include "core/theme/app_typography.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl::party {

namespace {
constexpr ui::Color kWhite{0xFFFFFFFF};
}  // namespace

ui::Ref RecapChatRow(RecapChatRowOptions o) {
  const CircleMessage& m = o.message;
  ui::Refs lines;
  // A ref of another type falls through to the author-and-body form, and the ref itself is not
  // drawn.
  if (m.ref && m.ref->type == "watch_party") {
    lines.push_back(ui::Text("▶ Started watching " + m.ref->title.value_or(""),
                             {.style = AppTypography::body(12, {.color = kWhite.withOpacity(0.6)}),
                              .maxLines = 1,
                              .overflow = ui::TextOverflow::ellipsis}));
  } else {
    ui::Refs head{ui::Text(o.own ? "You" : m.author.name,
                           {.style = AppTypography::body(12, {.color = o.authorColor, .weight = 700}), .maxLines = 1})};
    // The gap goes in together with the time, so an empty label leaves no stray space after the
    // author.
    if (const std::string t = m.timeLabel(); !t.empty()) {
      head.push_back(ui::Gap(6));
      head.push_back(ui::Text(t, {.style = AppTypography::body(10, {.color = kWhite.withOpacity(0.4)})}));
    }
    lines.push_back(ui::Row({.mainAxisSize = ui::MainAxisSize::min}, head));
    lines.push_back(ui::Text(m.body.value_or(""), {.style = AppTypography::body(13, {.color = kWhite})}));
  }
  if (!m.reactions.empty()) {
    ui::Refs chips;
    for (const MessageReaction& r : m.reactions) {
      // The viewer's own reactions differ in the border alone; fill, text and size are shared by
      // all chips.
      const ui::Color edge = r.mine ? o.ownReactionColor : kWhite.withOpacity(0.15);
      chips.push_back(ui::Box(
          {.margin = {.top = 3, .right = 4},
           .padding = ui::Insets::symmetric(6, 1),
           .decoration = {.color = kWhite.withOpacity(0.06),
                          .radius = ui::Radius(10),
                          .border = ui::Border::all(edge, 1)}},
          ui::Text(r.emoji + " " + std::to_string(r.count), {.style = AppTypography::body(11, {.color = kWhite})})));
    }
    lines.push_back(ui::Row({.mainAxisSize = ui::MainAxisSize::min}, chips));
  }
  return ui::Padding({.horizontal = 14, .vertical = 4},
                     ui::Column({.crossAxis = o.own ? ui::CrossAxisAlignment::end : ui::CrossAxisAlignment::start,
                                 .mainAxisSize = ui::MainAxisSize::min},
                                lines));
}

}  // namespace bl::party
