#pragma once
// The voice row of the party sheet: a wide hold-to-talk button, the switch
// that turns the others' voices on or off, and one status line under them.
// It rebuilds whenever the party's session (or its voice) changes.

#include <memory>

#include "features/watch_party/data/party_session.h"
#include "features/watch_party/widgets/session_listening.h"
#include "ui/view.h"

namespace bl::party {

class PartyVoiceBar : public ui::StatefulView {
 public:
  PartyVoiceBar(std::shared_ptr<PartySession> session, bool compact) : session(std::move(session)), compact(compact) {}
  const std::shared_ptr<PartySession> session;
  // The party sheet's phone framing.
  const bool compact;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl::party
