#pragma once
// One message of a party chat: the author's face and name, a reference line,
// the bubble with a quoted reply and the time, the reaction chips, and a
// picker (long press or right click) to react with an emoji or to reply. The
// party sheet draws every message with it, the recap's chat sheet too.

#include <functional>
#include <optional>
#include <string>

#include "features/circle/data/circle_models.h"
#include "ui/view.h"

namespace bl::party {

struct PartyChatMessageOptions {
  CircleMessage message;
  bool own = false;
  // Fills the bubble and the face, colours the name.
  ui::Color authorColor;
  // Fills the viewer's own reaction chips.
  ui::Color ownColor;
  std::function<void(const std::string& emoji, bool on)> onReact;
  std::function<void()> onReply;
  std::function<void(std::int64_t messageId)> onJump;
  bool highlighted = false;
};

class PartyChatMessage : public ui::StatefulView {
 public:
  explicit PartyChatMessage(PartyChatMessageOptions o) : options(std::move(o)) {}
  PartyChatMessage(PartyChatMessageOptions o, ui::Key key) : StatefulView(std::move(key)), options(std::move(o)) {}
  const PartyChatMessageOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The time of day of an ISO 8601 time in local time ("12:07" in 24-hour form); empty when it does not read.
std::string partyClock(const std::string& createdAt, bool twentyFourHours);

}  // namespace bl::party
