#pragma once
// PartyChatBubbles: the newest text messages of the other members as bubbles
// floating up over the bottom right of the film, three at most. Messages that
// were there when the bubbles first appeared are never shown; fetches never
// overlap (a chat event during one asks for one more after it).

#include <functional>
#include <memory>

#include "features/watch_party/data/party_session.h"
#include "ui/view.h"

namespace bl::party {

struct PartyChatBubblesOptions {
  std::shared_ptr<PartySession> session;
  // Opens the party panel, where the chat is.
  std::function<void()> onOpen;
  // The bubbles sit higher over the player's controls.
  bool controlsShown = false;
  // The screen lock is on: the bubbles take no pointer input.
  bool locked = false;
};

class PartyChatBubbles : public ui::StatefulView {
 public:
  explicit PartyChatBubbles(PartyChatBubblesOptions o) : options(std::move(o)) {}
  static constexpr std::size_t kMaxBubbles = 3;
  const PartyChatBubblesOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl::party
