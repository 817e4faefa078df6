#pragma once
// The card of a party that waits for company: why it waits, every way of
// sending the invite, who is opening it now, and for a viewer without Premium
// the way out with Premium (and the country's price in the full form). Full
// under the join screen's details, compact over the film. It does not listen
// to the party: its users rebuild it with new inputs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "features/player/launch/launch_services.h"
#include "features/watch_party/data/party_session.h"
#include "features/watch_party/data/party_state.h"
#include "features/watch_party/data/watch_party_api.h"
#include "ui/view.h"

namespace bl::party {

struct PartyWaitingCardOptions {
  std::string code;
  PartyItem item;
  std::int64_t need = 2;
  bool isHost = false;
  bool premium = false;
  std::optional<PartyLimits> limits;
  std::int64_t looking = 0;
  bool sameNetwork = false;
  bool compact = false;
  // "copy", "share", "telegram" or "whatsapp".
  std::function<void(const std::string&)> onInvite;
  std::function<void()> onPremium;
};

// The promotion's line under the Premium sentence: the flag and the words before the price, the
// price (drawn brighter), then the rest with the ways to pay.
struct PromoLine {
  std::string before, price, after;
};
PromoLine promoLineOf(const LaunchPromo& promo);
ui::Ref promoPriceLine(const LaunchPromo& promo);

class PartyWaitingCard : public ui::StatefulView {
 public:
  explicit PartyWaitingCard(PartyWaitingCardOptions o) : options(std::move(o)) {}
  const PartyWaitingCardOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The card's options for a party session: what it needs, who the viewer is, and the viewer's
// invites and Premium taps noted in the party's log; no limits.
PartyWaitingCardOptions waitingCardFor(PartySession& session, bool compact);

// The line under the invite controls: who is opening the invite, or "Sent." after the host invited.
std::optional<std::string> waitingNextLine(std::int64_t looking, bool isHost, bool invited, const PartyItem& item);

}  // namespace bl::party
