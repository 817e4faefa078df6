#pragma once
// PartyOverlay: what lies over the film while a party plays it: the members'
// reactions rising with their names, one status line near the top (or the
// compact waiting card while a free party waits for company), the others'
// chat messages as bubbles, the push-to-talk dock, and while the controls
// show a pill with the number of people here that opens the party panel.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/player/stream/stream_player_screen.h"
#include "features/watch_party/data/party_session.h"
#include "ui/view.h"

namespace bl::party {

struct PartyOverlayOptions {
  std::shared_ptr<PartySession> session;
  bool controlsShown = false;
  bool locked = false;
  // Where the voice dock and the people pill sit from the top.
  double top = 0;
  // Opens or closes the party panel; none when the panel always shows.
  std::function<void()> onOpenParty;
  bool panelShown = false;
  // The player area is under 300 high.
  bool strip = false;
};

class PartyOverlay : public ui::StatefulView {
 public:
  explicit PartyOverlay(PartyOverlayOptions o) : options(std::move(o)) {}
  const PartyOverlayOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The status line near the top, or none: a lost host, a hold's countdown, a
// lost connection or the passing message, or who is to press play.
std::optional<std::string> partyOverlayLine(const PartySession& session);

// The overlay as the stream player lays it over the film; the stacked layout's
// panel always shows, so there it opens nothing.
ui::Ref partyOverlayFor(std::shared_ptr<PartySession> session, const StreamPartyOverlay& at);

}  // namespace bl::party
