#pragma once
// What a chat message carries inside its bubble: a shared card (a title, a
// live watch party, or another card) and a poll with its bars and votes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "features/circle/data/circle_models.h"
#include "ui/view.h"

namespace bl {

// A party card opens the party by its code, a title card the title; others do nothing.
ui::Ref ShareCard(const MessageRef& ref, bool mine);

struct PollCardOptions {
  std::int64_t messageId = 0;
  MessagePoll poll;
  bool mine = false;
  bool alone = true;  // no shared card above it in the bubble
  // An option index, or none to take the viewer's vote back.
  std::function<void(std::optional<std::int64_t>)> onVote;
};
ui::Ref PollCard(PollCardOptions o);

// "1 vote", else the number and " votes".
std::string voteTotal(std::int64_t total);

}  // namespace bl
