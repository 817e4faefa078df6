#pragma once
// HoldToTalk: the microphone opens while a pointer is down anywhere on the
// face (transparent parts included) and closes when it lifts or is cancelled.
// A screen reader meets a button "Hold to talk" whose tap toggles the hold.

#include "features/watch_party/data/party_voice.h"
#include "ui/view.h"

namespace bl::party {

ui::Ref HoldToTalk(PartyVoice& voice, ui::Ref child);

}  // namespace bl::party
