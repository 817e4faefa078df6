#pragma once
// The round hold-to-talk button at the top left of the film, with a pill that
// tells who is talking (or the voice's hint or problem). It rebuilds whenever
// the party's session (or its voice) changes.

#include <memory>

#include "features/watch_party/data/party_session.h"
#include "features/watch_party/widgets/session_listening.h"
#include "ui/view.h"

namespace bl::party {

class PartyVoiceDock : public ui::StatefulView {
 public:
  explicit PartyVoiceDock(std::shared_ptr<PartySession> session) : session(std::move(session)) {}
  const std::shared_ptr<PartySession> session;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl::party
