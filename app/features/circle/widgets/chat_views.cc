/*
 * Builds the parts of a chat screen: the loading, failed and empty states, message bubbles with
 * their reactions, separators, and the strips and button around the composer. These are plain
 * functions without state; what changes comes in as arguments, and presses go out through the
 * callbacks given. Most wrap their content in a builder, since theme colours need a context, and
 * the builder runs after the function has returned, so it captures copies. For several controls an
 * empty callback is the sign for disabled.
 */
#include "features/circle/widgets/chat_views.h"

#include <glib.h>

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/retry_button.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/circle/data/circle_time.h"
#include "features/circle/widgets/circle_icons.h"
#include "features/circle/widgets/message_cards.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

// The muted, centred text shared by the empty and failed states, the system lines and the seen-by
// line.
ui::Ref note(ui::Context& cx, const std::string& text, double size = 13) {
  return ui::Text(text,
                  {.style = AppTypography::body(size, {.color = c(cx).mutedText}), .align = ui::TextAlign::center});
}

// The column takes only the height of its children, so the centring applies to the group as a
// whole.
ui::Ref centred(ui::Refs children) {
  return ui::Center(ui::Padding(
      {.all = 24}, ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(children))));
}

}  // namespace

// An empty onTap makes the pill disabled: the text goes muted and the semantics flag says so. The
// key sits outermost, around the optional tooltip, so it names the same pill whether or not there
// is a tooltip.
ui::Ref CirclePill(const std::string& label, std::function<void()> onTap, const std::string& key,
                   const std::string& tooltip) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    const bool enabled = static_cast<bool>(onTap);
    ui::Ref pill = ui::Box(
        {.padding = ui::Edges{.horizontal = 12, .vertical = 7},
         .decoration = {.color = p.card, .radius = ui::Radius(16), .border = ui::Border::all(p.line, 1)}},
        ui::Text(label, {.style = AppTypography::body(13, {.color = enabled ? p.text : p.mutedText}), .maxLines = 1}));
    ui::Ref tappable =
        ui::Semantics({.flags = {.enabled = enabled}}, Tactile({.onTap = onTap, .semanticLabel = label}, pill));
    if (!tooltip.empty()) tappable = ui::Tooltip({.message = tooltip}, tappable);
    return ui::Keyed(ui::Key(key), tappable);
  });
}

// The grey bars say nothing to a screen reader, so the whole block carries one label and the
// progress role. The uneven widths stand for messages of different lengths.
ui::Ref ChatSkeleton() {
  return ui::Semantics(
      {.label = tr("Loading messages"), .role = ui::SemanticsRole::progress},
      ui::Padding({.all = 16}, ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                          {ui::make<Skeleton>(220, 38), ui::Gap(10), ui::make<Skeleton>(160, 38),
                                           ui::Gap(10), ui::make<Skeleton>(260, 38)})));
}

// The retry callback is copied into the builder and handed on at each build, so it must stay
// callable for as long as this view is shown.
ui::Ref ChatFailed(std::function<void()> retry) {
  return ui::Builder([=](ui::Context& cx) {
    return centred({ui::Text(tr("This chat didn't load"), {.style = AppTypography::head(17, {.color = c(cx).text})}),
                    ui::Gap(6), note(cx, tr("Check your connection and try again.")), ui::Gap(14),
                    ui::Keyed(ui::Key("chat-retry"), RetryButton({.onPressed = retry, .label = tr("Retry")}))});
  });
}

ui::Ref ChatEmpty() {
  return ui::Builder([](ui::Context& cx) {
    return centred({ui::Text(tr("No messages yet"), {.style = AppTypography::head(17, {.color = c(cx).text})}),
                    ui::Gap(6), note(cx, tr("Say hello or share a title."))});
  });
}

// While busy, the pill gets an empty callback as well as another text, so a second press cannot
// ask for the same page again.
ui::Ref EarlierButton(bool busy, std::function<void()> onTap) {
  return ui::Padding({.vertical = 8}, ui::Center(CirclePill(busy ? tr("Loading…") : tr("Earlier messages"),
                                                            busy ? nullptr : onTap, "chat-earlier")));
}

// In a one-to-one chat only the other person can have seen the message, so the name is left out.
// Elsewhere two people give a text such as "Seen by Ann, Ben".
ui::Ref SeenBy(const std::vector<SocialUser>& people, bool dm) {
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    // Nobody yet still takes up 12, which keeps the last message off whatever comes below.
    if (people.empty()) return ui::Gap(12);
    std::vector<std::string> names;
    for (const SocialUser& u : people) names.push_back(u.label());
    const std::string text = dm ? tr("Seen") : trf("Seen by {0}", {joinText(names, ", ")});
    return ui::Keyed(ui::Key("chat-seen-by"),
                     ui::Padding({.horizontal = 16, .vertical = 8},
                                 ui::Align({.alignment = ui::Alignment::centerRight}, note(cx, text, 12))));
  });
}

// The label is worked out inside the builder, at each build, because it depends on the current
// day: a separator built again after midnight turns from "Today" into "Yesterday".
ui::Ref DaySeparator(const CalendarDay& day) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    const std::string label = dayLabel(day);
    return ui::Semantics(
        {.label = label, .role = ui::SemanticsRole::heading},
        ui::Padding({.vertical = 10},
                    ui::Center(ui::Box({.padding = ui::Edges{.horizontal = 10, .vertical = 3},
                                        .decoration = {.color = p.muted.withOpacity(0.6), .radius = ui::Radius(999)}},
                                       ui::Text(label, {.style = AppTypography::body(11.5, {.color = p.mutedText,
                                                                                            .weight = 600})})))));
  });
}

// Only the line is captured, as a copy, since the message is a reference that may be gone when the
// builder runs. A message without a line gives an empty text.
ui::Ref SystemLine(const CircleMessage& m) {
  return ui::Builder([line = m.systemLine.value_or("")](ui::Context& cx) {
    return ui::Padding({.vertical = 6}, ui::Center(note(cx, line, 12)));
  });
}

namespace {

// A pill of the emoji and, past one, its count; the press area is at least 44 square.
ui::Ref reactionChip(const MessageReaction& r, std::function<void()> onTap, const AppColors& p) {
  ui::Refs inside{ui::Text(r.emoji, {.style = ui::TextStyle{.size = 12}})};
  // A single reaction shows the bare emoji; from two on the number stands beside it.
  if (r.count > 1) {
    inside.push_back(ui::Gap(4));
    inside.push_back(ui::Text(std::to_string(r.count),
                              {.style = AppTypography::body(11, {.color = r.mine ? p.ring : p.mutedText, .weight = 600})}));
  }
  ui::Ref pill = ui::Box(
      {.padding = ui::Edges{.horizontal = 8, .vertical = 3},
       .decoration = {.color = r.mine ? p.ring.withOpacity(0.16) : p.card,
                      .radius = ui::Radius(999),
                      .border = ui::Border::all(r.mine ? p.ring.withOpacity(0.55) : p.line, 1)}},
      ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min}, std::move(inside)));
  // The factors of 1 make the Align as large as its pill, and the box adds the minimum: a pill 30
  // wide gets a press area of 44, one 60 wide keeps 60. The spoken label gives the count even when
  // it is 1 and not drawn.
  return Tactile({.onTap = std::move(onTap),
                  .semanticLabel = r.emoji + " " + std::to_string(r.count),
                  .semanticRole = ui::SemanticsRole::toggleButton,
                  .toggled = r.mine},
                 ui::Box({.constraints = ui::Constraints{.minWidth = 44, .minHeight = 44}},
                         ui::Align({.widthFactor = 1, .heightFactor = 1}, pill)),
                 ui::Key("reaction-" + r.emoji));
}

// The message's onReact must hold a function when there are reactions, because calling an empty
// std::function throws.
ui::Ref reactionChips(const BubbleOptions& o, const AppColors& p) {
  ui::Refs chips;
  for (const MessageReaction& r : o.message->reactions) {
    auto react = o.onReact;
    // The second argument is the wanted state, not the present one: pressing a reaction the viewer
    // already gave sends false and takes it back. Emoji and state are captured by value, since r
    // ends with the loop.
    chips.push_back(reactionChip(r, [react, emoji = r.emoji, mine = r.mine] { react(emoji, !mine); }, p));
  }
  return ui::Wrap({.spacing = 4}, std::move(chips));
}

// The quote sits inside the bubble, so its colours follow the bubble's: on the viewer's own accent
// background the accent itself would vanish, and onPrimary is used instead. Author and excerpt are
// cut to one line each, so a long original cannot swell the reply.
ui::Ref replyQuote(const MessageQuote& q, bool mine, const AppColors& p) {
  const ui::Color bar = mine ? p.onPrimary : p.ring;
  ui::Ref words = ui::Padding(
      {.left = 10, .top = 5, .right = 8, .bottom = 5},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                 {ui::Text(q.author, {.style = AppTypography::body(11, {.color = bar, .weight = 600}),
                                      .maxLines = 1,
                                      .overflow = ui::TextOverflow::ellipsis}),
                  ui::Text(q.excerpt, {.style = AppTypography::body(12, {.color = mine ? p.onPrimary.withOpacity(0.8)
                                                                                        : p.mutedText}),
                                       .maxLines = 1,
                                       .overflow = ui::TextOverflow::ellipsis})}));
  // The bar runs the quote's whole height beside its words.
  return ui::Box(
      {.decoration = {.color = mine ? ui::Color(0x24000000) : p.muted.withOpacity(0.5), .radius = ui::Radius(8)},
       .clip = true},
      ui::Stack({words, ui::Positioned({.left = 0, .top = 0, .bottom = 0, .width = 2},
                                       ui::Box({.decoration = {.color = bar}}))}));
}

}  // namespace

// Stacks the parts of one message from top to bottom: quoted message, shared title, poll, text.
// Around the bubble come the sender's name, the reactions and the time, and beside it the face.
// The message pointer must not be null, and the message has to live as long as the builder may
// run, as it is read at each build.
ui::Ref Bubble(BubbleOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& p = c(cx);
    const CircleMessage& m = *o.message;
    // A shared title changes the bubble's spacing: the edge shrinks so that the card nearly fills
    // it, and the parts after the card add gaps.
    const bool card = m.ref.has_value();
    ui::Refs inside;
    if (m.replyTo) {
      inside.push_back(replyQuote(*m.replyTo, o.own, p));
      inside.push_back(ui::Gap(6));
    }
    if (card) inside.push_back(ShareCard(*m.ref, o.own));
    if (m.poll) {
      // The gap divides the poll from the card. Without a card the poll comes first, or after a
      // quote that has added its own gap.
      if (card) inside.push_back(ui::Gap(6));
      inside.push_back(PollCard({.messageId = m.id, .poll = *m.poll, .mine = o.own, .alone = !card, .onVote = o.onVote}));
    }
    if (m.hasBody()) {
      if (card) inside.push_back(ui::Gap(6));
      // Beside a card the bubble's padding is only 6, so the text adds 7 and ends up 13 from the
      // edge, the same as in a bubble without a card.
      inside.push_back(ui::Padding({.horizontal = card ? 7.0 : 0.0},
                                   ui::Text(*m.body, {.style = AppTypography::prose(o.own ? p.onPrimary : p.text, 14)})));
    }
    // At most 72% of the window, and never over 560: a window 400 wide allows 288, while one 1000
    // wide would give 720 and is held at 560.
    const double widest = std::min(ui::MediaQuery::of(cx).size.width * 0.72, 560.0);
    ui::Ref bubble = ui::Box(
        {.constraints = ui::Constraints{.maxWidth = widest},
         .padding = card ? ui::Edges{.all = 6} : ui::Edges{.horizontal = 13, .vertical = 9},
         .decoration = {.color = o.own ? p.ring : p.card,
                        .radius = ui::Radius(14),
                        .border = o.own ? ui::Border() : ui::Border::all(p.line, 1)}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                   std::move(inside)));
    // Tap and long press do the same thing; the secondary button has its own callback. The label
    // joins author and excerpt, so a screen reader hears who wrote the message, which the bubble
    // alone may not show.
    bubble = Tactile({.onTap = o.onTap,
                      .onLongPress = o.onTap,
                      .onSecondaryTapUp = o.onSecondary,
                      .semanticLabel = m.author.label() + ": " + m.excerpt()},
                     bubble);
    const auto align = o.own ? ui::CrossAxisAlignment::end : ui::CrossAxisAlignment::start;
    ui::Refs column;
    // The name stands above the bubble and outside its press area.
    if (o.showName)
      column.push_back(ui::Padding({.bottom = 3}, ui::Text(m.author.label(), {.style = AppTypography::body(12, {.color = p.ring,
                                                                                                              .weight = 600})})));
    column.push_back(bubble);
    // The chips' press areas stand out past their pills; no gap above them.
    if (!m.reactions.empty()) column.push_back(reactionChips(o, p));
    // An edited message keeps its time and has the mark added after it, as in "9:05 PM · edited".
    const std::string time = m.timeLabel();
    column.push_back(ui::Padding({.top = 3}, ui::Text(m.editedAt ? trf("{0} · edited", {time}) : time,
                                                       {.style = AppTypography::body(10.5, {.color = p.mutedText})})));
    ui::Ref body = ui::Column({.crossAxis = align, .mainAxisSize = ui::MainAxisSize::min}, std::move(column));
    // A hidden face leaves an empty space of the same width, so the bubbles without a face line up
    // with those that have one.
    ui::Ref face = o.showFace ? CircleFace(26, m.author.image, m.author.initial()) : ui::Sized({.width = 26});
    ui::Refs row;
    // The viewer's own messages have no face or space for one; the row is pushed to the end
    // instead.
    if (!o.own) row = {face, ui::Gap(8)};
    row.push_back(ui::Flexible(body));
    // The key comes from the message's id and not from its place in the list, so loading earlier
    // messages above does not change it.
    return ui::Keyed(ui::Key("message-" + std::to_string(m.id)),
                     ui::Padding({.left = 12, .right = 12, .bottom = 8},
                                 ui::Row({.mainAxis = o.own ? ui::MainAxisAlignment::end : ui::MainAxisAlignment::start,
                                          .crossAxis = ui::CrossAxisAlignment::end},
                                         std::move(row))));
  });
}

// The strip above the composer while a message is edited or answered. When editing, the author is
// not used, since the title names the action alone. The words are moved in by 10 to clear the
// accent bar, which is 2 wide and lies over the same stack.
ui::Ref ComposerMode(bool editing, const std::string& author, const std::string& excerpt,
                     std::function<void()> cancel) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    const std::string title = editing ? tr("Edit message") : trf("Reply to {0}", {author});
    ui::Ref words = ui::Padding(
        {.left = 10},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                   {ui::Text(title, {.style = AppTypography::body(11.5, {.color = p.ring, .weight = 600}),
                                     .maxLines = 1,
                                     .overflow = ui::TextOverflow::ellipsis}),
                    ui::Gap(1),
                    ui::Text(excerpt, {.style = AppTypography::body(12, {.color = p.mutedText}),
                                       .maxLines = 1,
                                       .overflow = ui::TextOverflow::ellipsis})}));
    // The accent bar runs the words' whole height.
    ui::Ref quoted = ui::Stack({words, ui::Positioned({.left = 0, .top = 0, .bottom = 0, .width = 2},
                                                      ui::Box({.decoration = {.color = p.ring}}))});
    // The icon is only 16, so the box around it brings the press area to 44 square.
    ui::Ref close = Tactile({.onTap = cancel, .scale = 0.9, .semanticLabel = tr("Cancel")},
                            ui::Box({.width = 44, .height = 44, .alignment = ui::Alignment::center},
                                    AppIcon(AppIcons::close, {.size = 16, .color = p.mutedText})),
                            ui::Key("composer-mode-cancel"));
    // The same key serves for editing and replying, so a change from one to the other keeps the
    // strip's key and alters only its icon and texts.
    return ui::Keyed(
        ui::Key("composer-mode"),
        ui::Padding({.left = 14, .top = 4, .right = 4},
                    ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                            {AppIcon(editing ? CircleIcons::pencil : CircleIcons::reply, {.size = 18, .color = p.ring}),
                             ui::Gap(10), ui::Expanded(quoted), close})));
  });
}

// Unlike note(), this text is aligned to the start, in line with the composer.
ui::Ref PassNote(const std::string& text) {
  return ui::Builder([=](ui::Context& cx) {
    return ui::Keyed(ui::Key("pass-note"),
                     ui::Padding({.horizontal = 12, .vertical = 6},
                                 ui::Text(text, {.style = AppTypography::body(12, {.color = c(cx).mutedText})})));
  });
}

// Busy alone only changes the look; it is the empty onTap that disables the button. A caller that
// must not send twice therefore has to pass no callback while busy.
ui::Ref SendButton(bool busy, bool editing, std::function<void()> onTap) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    const bool enabled = static_cast<bool>(onTap);
    ui::Ref mark = busy ? Spinner(16, p.onPrimary)
                        : ui::Text(editing ? "✓" : "➤", {.style = AppTypography::body(15, {.color = p.onPrimary})});
    // The disc keeps the accent colour while busy, even with no callback, because the spinner is
    // drawn in onPrimary and needs that background. Only a button that is idle and disabled turns
    // muted.
    ui::Ref disc = ui::Box({.width = 38,
                            .height = 38,
                            .decoration = {.color = enabled || busy ? p.ring : p.muted, .shape = ui::Shape::circle},
                            .alignment = ui::Alignment::center},
                           mark);
    const std::string label = editing ? tr("Save edit") : tr("Send");
    ui::Ref button =
        ui::Semantics({.flags = {.enabled = enabled}}, Tactile({.onTap = onTap, .semanticLabel = label}, disc));
    return ui::Keyed(ui::Key("composer-send"), ui::Tooltip({.message = tr("Send")}, button));
  });
}

// Asks the owner to rename the circle or keep its name. It only draws the question and reports the
// answer: storing the choice and taking the strip away are up to the two callbacks.
ui::Ref RenameNudge(std::int64_t films, const std::string& name, std::function<void()> rename,
                    std::function<void()> keep) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref words = ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
        {ui::Text(trf("This circle has watched {0} films now", {std::to_string(films)}),
                  {.style = AppTypography::head(14, {.color = p.text})}),
         ui::Gap(2),
         ui::Text(trf("It's still called {0}. Give it a name of its own?", {name}),
                  {.style = AppTypography::body(12.5, {.color = p.mutedText})})});
    // CirclePill has one fixed look, so the filled pill is put together here. It repeats the same
    // padding and radius, which makes the two choices equal in size while the accent marks the
    // main one.
    ui::Ref renamePill = Tactile(
        {.onTap = rename, .semanticLabel = tr("Rename")},
        ui::Box({.padding = ui::Edges{.horizontal = 12, .vertical = 7},
                 .decoration = {.color = p.ring, .radius = ui::Radius(16)}},
                ui::Text(tr("Rename"), {.style = AppTypography::body(13, {.color = p.onPrimary, .weight = 600})})),
        ui::Key("nudge-rename"));
    // The words take the width that the two pills leave, so a long circle name wraps and does not
    // push the buttons out.
    return ui::Keyed(
        ui::Key("rename-nudge"),
        ui::Padding({.horizontal = 12, .vertical = 8},
                    ui::Box({.padding = ui::Edges{.horizontal = 12, .vertical = 10},
                             .decoration = {.color = p.ring.withOpacity(0.10),
                                            .radius = ui::Radius(14),
                                            .border = ui::Border::all(p.ring.withOpacity(0.30), 1)}},
                            ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                                    {ui::Expanded(words), ui::Gap(8), renamePill,
                                     ui::Gap(6), CirclePill(tr("Keep it"), keep, "nudge-keep")}))));
  });
}

}  // namespace bl
