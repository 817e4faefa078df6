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
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

const AppSheetOptions kSheet{.barrierColor = ui::Color(0x99000000)};

ui::Ref sheetBody(ui::Context& cx, const std::string& title, ui::Refs rows) {
  ui::Refs all{ui::Text(title, {.style = AppTypography::head(17, {.color = c(cx).text})}), ui::Gap(12)};
  for (ui::Ref& r : rows) all.push_back(std::move(r));
  return ui::Padding({.all = 20},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(all)));
}

// A row of a sheet that pops with its answer.
template <class T>
ui::Ref answerRow(ui::Context& cx, const std::string& label, T answer, const std::string& key) {
  ui::NavigatorState* nav = &ui::Navigator::of(cx);
  return ui::Padding({.vertical = 3}, CirclePill(
                                          label, [nav, answer] { nav->pop(std::any(answer)); }, key));
}

}  // namespace

const std::vector<std::string>& quickReactions() {
  static const std::vector<std::string> all{"\u2764\uFE0F", "😂", "😮", "😢", "👍", "🔥"};
  return all;
}

const std::vector<EmojiGroup>& emojiGroups() {
  static const std::vector<EmojiGroup> all{
      {"Reactions", {"👍", "👎", "\u2764\uFE0F", "🔥", "😂", "🥹", "😮", "😢", "🙏", "👏", "🎉", "💯", "👀", "🤝", "💔", "🤯"}},
      {"Faces", {"😀", "😅", "😊", "😉", "😍", "🥰", "😘", "😜", "🤔", "🤨", "😐", "😴",
                 "🙄", "😬", "😭", "😤", "🥶", "🤡", "💀", "👻", "🤖", "😈", "🫡", "🫠"}},
      {"Film", {"🎬", "🍿", "📺", "🎥", "⭐", "🏆", "🎭", "🎞\uFE0F", "🔊", "💤", "⏭\uFE0F", "🔁"}},
      {"Other", {"✅", "❌", "⚠️", "❓", "❗", "💬", "📌", "🔗", "☕", "🍕", "🌙", "☀\uFE0F"}}};
  return all;
}

base::Task<std::optional<std::string>> showEmojiSheet(ui::Context& cx) {
  auto shown = showAppSheet<std::string>(
      [](ui::Context& cx) {
        const AppColors& p = c(cx);
        ui::NavigatorState* nav = &ui::Navigator::of(cx);
        ui::Refs col;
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
        const double most = ui::MediaQuery::of(cx).size.height / 2;
        return ui::Box({.constraints = ui::Constraints{.maxWidth = 720, .maxHeight = most}},
                       ui::ScrollView({.padding = ui::Insets{.left = 16, .top = 14, .right = 16, .bottom = 16}},
                                      ui::Column({.crossAxis = ui::CrossAxisAlignment::start,
                                                  .mainAxisSize = ui::MainAxisSize::min},
                                                 std::move(col))));
      },
      cx, kSheet);
  co_return co_await shown;
}

base::Task<std::optional<std::string>> showAttachMenu(ui::Context& cx, bool offerParty) {
  auto shown = showAppSheet<std::string>(
      [offerParty](ui::Context& cx) {
        ui::Refs rows{answerRow(cx, tr("Share a title"), std::string("share"), "attach-share")};
        if (offerParty) rows.push_back(answerRow(cx, tr("Watch together now"), std::string("party"), "attach-party"));
        rows.push_back(answerRow(cx, tr("Plan a movie night"), std::string("watch"), "attach-watch"));
        rows.push_back(answerRow(cx, tr("Poll"), std::string("poll"), "attach-poll"));
        return sheetBody(cx, tr("Attach"), std::move(rows));
      },
      cx, kSheet);
  co_return co_await shown;
}

base::Task<std::optional<MessageChoice>> showMessageActions(ui::Context& cx, MessageActionsOptions o) {
  auto shown = showAppSheet<MessageChoice>(
      [o](ui::Context& cx) {
        ui::Refs reactions;
        for (const std::string& e : quickReactions()) {
          ui::Ref pill = answerRow(cx, e, MessageChoice(e), "react-" + e);
          reactions.push_back(ui::Semantics({.flags = {.toggled = o.mine.count(e) > 0}}, pill));
        }
        ui::Refs rows{ui::Wrap({.spacing = 6}, std::move(reactions)), ui::Gap(8),
                      answerRow(cx, tr("Reply"), MessageChoice(MessageAction::reply), "action-reply")};
        if (o.mayEdit) rows.push_back(answerRow(cx, tr("Edit"), MessageChoice(MessageAction::edit), "action-edit"));
        if (o.mayCopy)
          rows.push_back(answerRow(cx, tr("Copy text"), MessageChoice(MessageAction::copy), "action-copy"));
        if (o.mayDelete)
          rows.push_back(answerRow(cx, tr("Delete"), MessageChoice(MessageAction::remove), "action-delete"));
        return sheetBody(cx, tr("Message"), std::move(rows));
      },
      cx, kSheet);
  co_return co_await shown;
}

}  // namespace bl
