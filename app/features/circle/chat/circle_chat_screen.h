#pragma once
// One circle or one-to-one chat: its header, the messages oldest to newest with
// day rows, and the composer. Opened as its own route, or as the right pane of
// the circles screen on a wide window.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

struct CircleChatArgs {
  std::int64_t circleId = 0;
  // What the opener knew, shown until the detail arrives.
  std::optional<std::string> name;
  std::optional<std::int64_t> memberCount;
  bool inPane = false;
  // In the pane: the viewer left or deleted the circle.
  std::function<void()> onGone;
};

class CircleChatScreen : public ui::StatefulView {
 public:
  explicit CircleChatScreen(CircleChatArgs args, ui::Key key = {})
      : StatefulView(std::move(key)), args(std::move(args)) {}
  const CircleChatArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
