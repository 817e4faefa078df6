#pragma once
// What the voice views say: the voice bar's status line and the voice dock's
// pill, from what the voice and the party's members are doing now.

#include <optional>
#include <string>
#include <vector>

#include "features/watch_party/data/party_state.h"
#include "features/watch_party/data/party_voice.h"
#include "ui/geometry.h"

namespace bl::party {

// What the voice views read of a party's voice.
struct VoiceFacts {
  VoiceStatus status = VoiceStatus::off;
  bool holding = false;
  bool talking = false;
  bool weak = false;
  bool voicesOff = false;
  std::vector<std::string> talkers;
  std::optional<std::string> problem;
  std::optional<std::string> hint;

  static VoiceFacts of(const PartyVoice& voice);
};

struct VoiceLine {
  std::string text;
  ui::Color color;
  bool operator==(const VoiceLine&) const = default;
};

// The voice bar's status line, the first rule that applies; none when there is nothing to say.
std::optional<VoiceLine> voiceBarLine(const VoiceFacts& v, const std::vector<PartyMember>& members, bool compact);
// The voice dock's pill text; none for no pill.
std::optional<std::string> voiceDockText(const VoiceFacts& v, const std::vector<PartyMember>& members);

}  // namespace bl::party
