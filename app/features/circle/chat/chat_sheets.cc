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

base::Task<std::optional<std::string>> showEmojiSheet(ui::Context& cx) {
  auto shown = showAppSheet<std::string>(
      [](ui::Context& cx) {
        ui::Refs row;
        for (const char* e : {"😀", "😂", "😍", "🤔", "😢", "👍", "🔥", "🎬", "🍿", "\u2764\uFE0F"})
          row.push_back(answerRow(cx, e, std::string(e), "emoji-" + std::string(e)));
        return sheetBody(cx, tr("Emoji"), {ui::Wrap({.spacing = 6}, std::move(row))});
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
