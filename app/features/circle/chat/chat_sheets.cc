/*
 * Builds the chat's bottom sheets and turns a tap into a value for the coroutine that opened them.
 * Each show function hands a builder to showAppSheet and awaits it; the rows inside pop the
 * navigator with a result wrapped in std::any, and an empty optional means nothing was chosen. The
 * sheets change no chat state themselves: the caller acts on the emoji, key or MessageChoice it
 * receives. The popped type therefore has to agree with the type its sheet was opened for, and the
 * attach keys with those the chat compares against.
 */
#include "features/circle/chat/chat_sheets.h"

#include <array>

#include "base/async/alive.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "features/circle/widgets/chat_views.h"
#include "features/shell/app_sheet.h"
#include "ui/editing/text_field.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/circle/widgets/circle_icons.h"
#include "ui/decoration.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Shared by the three sheets below, so the page behind them is dimmed alike.
const AppSheetOptions kSheet{.barrierColor = ui::Color(0x99000000)};

// The surface of the actions sheet and the attach menu: a hairline round it.
ui::Ref menuSurface(ui::Context& cx, ui::Refs children) {
  const AppColors& p = c(cx);
  // Appended last so that the final row clears the system's inset at the bottom: an inset of 34
  // leaves 42 below it.
  children.push_back(ui::Gap(8 + ui::MediaQuery::of(cx).padding.bottom));
  return ui::Box({.decoration = {.color = p.card, .radius = sheetRadius(cx, 18), .border = ui::Border::all(p.line, 1)},
                  .clip = true},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                            std::move(children)));
}

// A round button for one emoji. Having reacted already changes the tint and the selected state,
// not the result: the same emoji is returned either way, and the caller decides whether that adds
// or removes it.
ui::Ref quickReaction(ui::Context& cx, const std::string& emoji, bool mine) {
  const AppColors& p = c(cx);
  ui::NavigatorState* nav = &ui::Navigator::of(cx);
  // Wrapped as a MessageChoice before going into std::any, which keeps the exact type; a bare
  // string would not match the sheet that showMessageActions opens.
  return Tactile({.onTap = [nav, emoji] { nav->pop(std::any(MessageChoice(emoji))); },
                  .scale = 0.9,
                  .semanticLabel = trf("React {0}", {emoji}),
                  .selected = mine},
                 ui::Box({.width = 46,
                          .height = 46,
                          .decoration = {.color = mine ? p.ring.withOpacity(0.18) : ui::Color(0),
                                         .shape = ui::Shape::circle},
                          .alignment = ui::Alignment::center},
                         ui::Text(emoji, {.style = ui::TextStyle{.size = 24}})),
                 ui::Key("react-" + emoji));
}

// One line of the actions sheet, closing it with the given action. The danger flag affects nothing
// but the ink of icon and label, so any confirmation is up to whoever receives the choice.
ui::Ref actionRow(ui::Context& cx, const IconData& icon, const std::string& label, MessageAction action,
                  bool danger, const std::string& key) {
  const AppColors& p = c(cx);
  ui::NavigatorState* nav = &ui::Navigator::of(cx);
  const ui::Color ink = danger ? p.danger : p.text;
  return Tactile({.onTap = [nav, action] { nav->pop(std::any(MessageChoice(action))); }, .semanticLabel = label},
                 ui::Box({.padding = ui::Edges{.horizontal = 20, .vertical = 13}},
                         ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                                 {AppIcon(icon, {.size = 20, .color = ink}), ui::Gap(14),
                                  ui::Expanded(ui::Text(label, {.style = AppTypography::body(14, {.color = ink,
                                                                                                  .weight = 500})}))})),
                 ui::Key(key));
}

// The icon is borrowed, not owned, and must outlive the entry; the ones used here are members of
// CircleIcons. The key serves both as the sheet's result and as part of the row's widget key.
struct AttachEntry {
  const IconData* icon;
  std::string key, title, line;
};

ui::Ref attachRow(ui::Context& cx, const AttachEntry& e) {
  const AppColors& p = c(cx);
  ui::NavigatorState* nav = &ui::Navigator::of(cx);
  ui::Ref words = ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
      {ui::Text(e.title, {.style = AppTypography::body(14.5, {.color = p.text, .weight = 600})}), ui::Gap(2),
       ui::Text(e.line, {.style = AppTypography::body(12.5, {.color = p.mutedText}),
                         .maxLines = 1,
                         .overflow = ui::TextOverflow::ellipsis})});
  // The key is copied into the handler because the entry belongs to a vector local to the sheet's
  // builder, which is gone by the time of a tap.
  return Tactile({.onTap = [nav, key = e.key] { nav->pop(std::any(key)); }, .semanticLabel = e.title},
                 ui::Box({.padding = ui::Edges{.horizontal = 20, .vertical = 11}},
                         ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                                 {AppIcon(*e.icon, {.size = 20, .color = p.ring}), ui::Gap(14), ui::Expanded(words)})),
                 ui::Key("attach-" + e.key));
}

}  // namespace

// Built once on first use and returned by reference, which stays valid for the life of the
// program. The heart carries U+FE0F to ask for the coloured emoji form, as U+2764 alone may be
// drawn as a plain text symbol.
const std::vector<std::string>& quickReactions() {
  static const std::vector<std::string> all{"\u2764\uFE0F", "😂", "😮", "😢", "👍", "🔥"};
  return all;
}

// The order here is the order on screen. Each emoji also becomes a button's key in showEmojiSheet,
// so one listed in two groups would give two buttons the same key.
const std::vector<EmojiGroup>& emojiGroups() {
  static const std::vector<EmojiGroup> all{
      {"Reactions", {"👍", "👎", "\u2764\uFE0F", "🔥", "😂", "🥹", "😮", "😢", "🙏", "👏", "🎉", "💯", "👀", "🤝", "💔", "🤯"}},
      {"Faces", {"😀", "😅", "😊", "😉", "😍", "🥰", "😘", "😜", "🤔", "🤨", "😐", "😴",
                 "🙄", "😬", "😭", "😤", "🥶", "🤡", "💀", "👻", "🤖", "😈", "🫡", "🫠"}},
      {"Film", {"🎬", "🍿", "📺", "🎥", "⭐", "🏆", "🎭", "🎞\uFE0F", "🔊", "💤", "⏭\uFE0F", "🔁"}},
      {"Other", {"✅", "❌", "⚠️", "❓", "❗", "💬", "📌", "🔗", "☕", "🍕", "🌙", "☀\uFE0F"}}};
  return all;
}

// Lists the groups one below another, each a title over a wrapping run of buttons. A tap closes
// the sheet with that emoji, so one opening yields at most one.
base::Task<std::optional<std::string>> showEmojiSheet(ui::Context& cx) {
  auto shown = showAppSheet<std::string>(
      [](ui::Context& cx) {
        const AppColors& p = c(cx);
        ui::NavigatorState* nav = &ui::Navigator::of(cx);
        ui::Refs col;
        // The empty test is made before the title is added, so the first group gets no gap above
        // it while later ones get 12.
        for (const EmojiGroup& g : emojiGroups()) {
          // Group titles stand as they are, untranslated.
          col.push_back(ui::Padding({.top = col.empty() ? 0.0 : 12.0, .bottom = 6},
                                    ui::Text(g.title, {.style = AppTypography::head(13, {.color = p.mutedText})})));
          ui::Refs buttons;
          for (const std::string& e : g.emojis)
            buttons.push_back(Tactile({.onTap = [nav, e] { nav->pop(std::any(e)); }, .scale = 0.9, .semanticLabel = e},
                                      ui::Box({.width = 44, .height = 44, .alignment = ui::Alignment::center},
                                              ui::Text(e, {.style = ui::TextStyle{.size = 24}})),
                                      ui::Key("emoji-" + e)));
          col.push_back(ui::Wrap({.spacing = 4, .runSpacing = 4}, std::move(buttons)));
        }
        // Caps the sheet at half the window's height, 400 in a window of 800, and the rest is
        // reached by scrolling.
        const double most = ui::MediaQuery::of(cx).size.height / 2;
        return ui::Box({.constraints = ui::Constraints{.maxWidth = 720, .maxHeight = most},
                        .decoration = {.color = p.sheet,
                                       .radius = sheetRadius(cx, 24),
                                       .border = ui::Border{.top = ui::BorderSide{p.line, 1}}},
                        .clip = true},
                       ui::ScrollView({.padding = ui::Insets{.left = 16, .top = 14, .right = 16, .bottom = 16}},
                                      ui::Column({.crossAxis = ui::CrossAxisAlignment::start,
                                                  .mainAxisSize = ui::MainAxisSize::min},
                                                 std::move(col))));
      },
      cx, kSheet);
  co_return co_await shown;
}

// Resolves to the key of the row tapped: "share", "party", "watch" or "poll". A new entry needs a
// matching branch in CircleChatState::_attach, or tapping it would merely close the menu.
base::Task<std::optional<std::string>> showAttachMenu(ui::Context& cx, bool offerParty) {
  auto shown = showAppSheet<std::string>(
      [offerParty](ui::Context& cx) {
        std::vector<AttachEntry> entries{{&CircleIcons::film, "share", tr("Share a title"), tr("Drop it in as a card")}};
        // Added between the other entries rather than at the end, so the party stands second when
        // it is offered and the rest simply close up when it is not.
        if (offerParty)
          entries.push_back({&CircleIcons::partyPlay, "party", tr("Watch together now"),
                             tr("Start a party: same moment on every screen")});
        entries.push_back({&CircleIcons::calendar, "watch", tr("Plan a movie night"), tr("Pick a title and see who is in")});
        entries.push_back({&CircleIcons::chart, "poll", tr("Poll"), tr("Ask the circle something")});
        ui::Refs rows{ui::Gap(10)};
        for (const AttachEntry& e : entries) rows.push_back(attachRow(cx, e));
        return menuSurface(cx, std::move(rows));
      },
      cx, kSheet);
  co_return co_await shown;
}

// Resolves to either a reaction or an action, both carried by MessageChoice. The options are
// captured by value, so the builder has its own copy each time it runs.
base::Task<std::optional<MessageChoice>> showMessageActions(ui::Context& cx, MessageActionsOptions o) {
  auto shown = showAppSheet<MessageChoice>(
      [o](ui::Context& cx) {
        ui::Refs reactions;
        // Marks the emoji the viewer has already used, by looking each one up in o.mine.
        for (const std::string& e : quickReactions()) reactions.push_back(quickReaction(cx, e, o.mine.count(e) > 0));
        ui::Refs rows{
            ui::Padding({.horizontal = 12, .vertical = 12},
                        ui::Row({.mainAxis = ui::MainAxisAlignment::spaceEvenly}, std::move(reactions))),
            ui::Box({.height = 1, .decoration = {.color = c(cx).line}}), ui::Gap(6),
            actionRow(cx, CircleIcons::reply, tr("Reply"), MessageAction::reply, false, "action-reply")};
        // Editing, copying and deleting each depend on a flag from the caller, and nothing is
        // checked again here; Reply above is offered for any message.
        if (o.mayEdit) rows.push_back(actionRow(cx, CircleIcons::pencil, tr("Edit"), MessageAction::edit, false, "action-edit"));
        if (o.mayCopy)
          rows.push_back(actionRow(cx, CircleIcons::copy, tr("Copy text"), MessageAction::copy, false, "action-copy"));
        if (o.mayDelete)
          rows.push_back(actionRow(cx, CircleIcons::bin, tr("Delete"), MessageAction::remove, true, "action-delete"));
        return menuSurface(cx, std::move(rows));
      },
      cx, kSheet);
  co_return co_await shown;
}

}  // namespace bl
