#pragma once
// The chat's sheets: the emoji choice, the attach menu and the action sheet;
// the title picker and the poll composer have their own files.

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/circle/widgets/pick_title_sheet.h"
#include "features/circle/widgets/poll_composer_sheet.h"
#include "ui/view.h"

namespace bl {

enum class MessageAction { reply, edit, copy, remove };
using MessageChoice = std::variant<std::string, MessageAction>;  // an emoji or an action

struct MessageActionsOptions {
  std::set<std::string> mine;  // emojis carrying the viewer's reaction
  bool mayEdit = false, mayCopy = false, mayDelete = false;
};

struct EmojiGroup {
  std::string title;
  std::vector<std::string> emojis;
};
// The emoji sheet's four groups in their order.
const std::vector<EmojiGroup>& emojiGroups();

// The six quick reactions, the heart first.
const std::vector<std::string>& quickReactions();

base::Task<std::optional<std::string>> showEmojiSheet(ui::Context& cx);
// Answers "share", "party" (only when offered), "watch" or "poll".
base::Task<std::optional<std::string>> showAttachMenu(ui::Context& cx, bool offerParty);
base::Task<std::optional<MessageChoice>> showMessageActions(ui::Context& cx, MessageActionsOptions o);

}  // namespace bl
