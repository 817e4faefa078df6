#pragma once
// One chat bubble over the film: it lives 9 s while it floats up and fades,
// stands still while a pointer holds it or the mouse rests on it, goes with
// a swipe of more than 70 or its close button, and opens the chat on a tap.

#include <functional>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl::party {

struct PartyBubbleOptions {
  std::string name;
  std::optional<std::string> image;
  std::string text;
  ui::Color color;
  bool wide = true;
  double rise = 0;
  std::function<void()> onOpen;
  // "swipe" or "x".
  std::function<void(const std::string& how)> onDismiss;
  // Its life ran out.
  std::function<void()> onDone;
};

class PartyBubble : public ui::StatefulView {
 public:
  PartyBubble(PartyBubbleOptions o, ui::Key key) : StatefulView(std::move(key)), options(std::move(o)) {}
  static constexpr std::int64_t kLifeMs = 9000;
  static constexpr double kSwipe = 70;
  const PartyBubbleOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl::party
