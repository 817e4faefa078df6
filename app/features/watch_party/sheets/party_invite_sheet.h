#pragma once
// Bringing more people into a running party: the invite link (shared, copied, or sent
// through Telegram or WhatsApp) and, for a party that lives in a group circle, the
// viewer's friends, each added to that circle with one tap so the party reaches their
// chats. It follows the session while open; the session stays its owner's.

#include <memory>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/watch_party/data/party_session.h"
#include "ui/view.h"

namespace bl::party {

class PartyInviteSheet : public ui::StatefulView {
 public:
  explicit PartyInviteSheet(std::shared_ptr<PartySession> session) : session(std::move(session)) {}
  const std::shared_ptr<PartySession> session;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Over a 60 % black barrier; ends when the sheet closes.
base::Task<> showPartyInviteSheet(ui::Context& cx, std::shared_ptr<PartySession> session);

// The invite actions the sheet and the waiting card share. Copying puts the link on the
// clipboard and says "Invite link copied"; sharing, with no share sheet on this desktop,
// copies the message and the link (the link alone when that fails); sending opens Telegram's
// or WhatsApp's share link ("telegram" or "whatsapp") and tells a failure while cx is shown.
void copyPartyInvite(ui::Context& cx, const std::string& code);
void sharePartyInvite(ui::Context& cx, const std::string& code, const PartyItem& item);
void sendPartyInvite(ui::Context& cx, base::AliveGuard alive, const std::string& channel, const std::string& code,
                     const PartyItem& item);

}  // namespace bl::party
