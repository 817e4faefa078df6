#pragma once
// HoldToTalk: the microphone opens while a pointer is down anywhere on the
// face (transparent parts included) and closes when it lifts or is cancelled.
// A screen reader meets a button "Hold to talk" whose tap toggles the hold.

#include "features/watch_party/data/party_voice.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl::party {

ui::Ref HoldToTalk(PartyVoice& voice, ui::Ref child);

// The talk green of the voice views.
inline constexpr ui::Color kTalkGreen{0xFF10B981};
// A hold-to-talk face's fill: green while talking, half green while the microphone opens, else idle.
inline ui::Color holdFill(const PartyVoice& voice, ui::Color idle) {
  return voice.talking() ? kTalkGreen : voice.holding() ? kTalkGreen.withOpacity(0.5) : idle;
}

}  // namespace bl::party
