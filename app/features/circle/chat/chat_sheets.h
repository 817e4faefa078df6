#pragma once
// The chat's sheets in their plain form: the emoji choice, the attach menu, the
// title picker over the catalogue search, the poll form and the action sheet.

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

struct PollDraft {
  std::string question;
  std::vector<std::string> options;
};

enum class MessageAction { reply, edit, copy, remove };
using MessageChoice = std::variant<std::string, MessageAction>;  // an emoji or an action

struct MessageActionsOptions {
  std::set<std::string> mine;  // emojis carrying the viewer's reaction
  bool mayEdit = false, mayCopy = false, mayDelete = false;
};

// The six quick reactions, the heart first.
const std::vector<std::string>& quickReactions();

base::Task<std::optional<std::string>> showEmojiSheet(ui::Context& cx);
// Answers "share", "party" (only when offered), "watch" or "poll".
base::Task<std::optional<std::string>> showAttachMenu(ui::Context& cx, bool offerParty);
base::Task<std::optional<ApiContent>> showPickTitleSheet(ui::Context& cx, std::string title,
                                                         std::optional<std::string> hint = std::nullopt);
base::Task<std::optional<PollDraft>> showPollComposer(ui::Context& cx);
base::Task<std::optional<MessageChoice>> showMessageActions(ui::Context& cx, MessageActionsOptions o);

}  // namespace bl
