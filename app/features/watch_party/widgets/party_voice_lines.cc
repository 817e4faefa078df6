/*
 * Turns a snapshot of the voice and the member list into the texts of the two voice views. Both
 * functions work as ordered rules where the first match returns, so moving a rule changes which
 * message wins. They read nothing but their arguments, which lets the tests drive them with plain
 * values.
 */
#include "features/watch_party/widgets/party_voice_lines.h"

#include <algorithm>

#include "core/i18n/tr.h"

namespace bl::party {

namespace {

constexpr ui::Color kAmber(0xFFFFD54F);
constexpr ui::Color kTalkGreen(0xFF6EE7B7);
const ui::Color kMuted = ui::Color::white.withOpacity(0.5);

// Returns a pointer into the given vector, good only while that vector is unchanged, or null for
// an id that is not a member.
const PartyMember* memberOf(const std::vector<PartyMember>& members, const std::string& id) {
  auto it = std::find_if(members.begin(), members.end(), [&](const PartyMember& m) { return m.id == id; });
  return it == members.end() ? nullptr : &*it;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::size_t listeners(const std::vector<PartyMember>& members) {
  return std::count_if(members.begin(), members.end(), [](const PartyMember& m) { return m.voice; });
}

}  // namespace

VoiceFacts VoiceFacts::of(const PartyVoice& voice) {
  return {.status = voice.status(),
          .holding = voice.holding(),
          .talking = voice.talking(),
          .weak = voice.weakLink(),
          .voicesOff = voice.voicesOff(),
          .talkers = voice.speaking(),
          .problem = voice.error(),
          .hint = voice.hint()};
}

// A problem outranks a hint here, the reverse of the dock. Voices being off outranks the
// connection states, and connecting or reconnecting outranks a weak link.
std::optional<VoiceLine> voiceBarLine(const VoiceFacts& v, const std::vector<PartyMember>& members, bool compact) {
  if (v.problem) return VoiceLine{*v.problem, kAmber};
  if (v.hint) return VoiceLine{*v.hint, ui::Color::white};
  if (!v.talkers.empty()) {
    std::vector<std::string> names;
    // Names at most three talkers and drops the rest without a count. Unknown ids keep their
    // place: ana, x, ben, cy gives "Ana, Someone, Ben".
    for (std::size_t i = 0; i < v.talkers.size() && i < 3; ++i) {
      const PartyMember* m = memberOf(members, v.talkers[i]);
      names.push_back(m ? m->name : "Someone");
    }
    return VoiceLine{"● " + joined(names) + " talking", kTalkGreen};
  }
  if (v.voicesOff) return VoiceLine{"Voices are off — you won't hear the others", kMuted};
  if (v.status == VoiceStatus::connecting) return VoiceLine{"Connecting voice…", kMuted};
  if (v.status == VoiceStatus::reconnecting) return VoiceLine{"Voice reconnecting…", kAmber};
  if (v.weak) return VoiceLine{"Weak connection — voices may break up", kAmber};
  const std::size_t n = listeners(members);
  const std::string count = trf("{0} listening", {std::to_string(n)});
  // The compact bar drops the standing instruction, and with fewer than two listeners it has no
  // line at all.
  if (compact) return n >= 2 ? std::optional(VoiceLine{count, kMuted}) : std::nullopt;
  std::string text = "Hold to talk · the film turns down while someone talks";
  if (n >= 2) text += " · " + count;
  return VoiceLine{text, kMuted};
}

std::optional<std::string> voiceDockText(const VoiceFacts& v, const std::vector<PartyMember>& members) {
  if (v.talking) return "Talking…";
  std::vector<std::string> names;
  for (const std::string& id : v.talkers) {
    // Unknown ids are skipped, so the count below covers named talkers only: ana, ghost, ben, cy,
    // me leaves four names and reads "● Ana, Ben +2".
    if (const PartyMember* m = memberOf(members, id)) names.push_back(m->name);
  }
  if (!names.empty()) {
    // The minimum keeps the range inside the vector when there is just one name.
    std::string text = "● " + joined({names.begin(), names.begin() + std::min<std::size_t>(2, names.size())});
    if (names.size() > 2) text += " +" + std::to_string(names.size() - 2);
    return text;
  }
  if (v.hint) return v.hint;
  return v.problem;
}

}  // namespace bl::party
