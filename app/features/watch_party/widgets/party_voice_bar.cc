/*
 * Lays out the hold-to-talk button and the voices switch side by side, with at most one status
 * line beneath. The state keeps no fields of its own: each build reads the voice and the member
 * list afresh, so what is drawn follows the session that triggers the rebuild. The wording and its
 * colour come from voiceBarLine through a VoiceFacts snapshot. Presses go the other way, through
 * HoldToTalk or setVoices, into the voice.
 */
#include "features/watch_party/widgets/party_voice_bar.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/watch_party/widgets/hold_to_talk.h"
#include "features/watch_party/widgets/overlay_icons.h"
#include "features/watch_party/widgets/party_voice_lines.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {

namespace {

constexpr ui::Color kInk(0xFF000000);

class PartyVoiceBarState : public SessionListening<PartyVoiceBar> {
 public:
  ui::Ref build(ui::Context&) override {
    const bool compact = view().compact;
    PartyVoice& voice = view().session->voice();
    // One height serves both controls, so the button and the round switch line up: 38 in the
    // compact form, 46 otherwise.
    const double height = compact ? 38 : 46;
    ui::Refs column{ui::Row({ui::Expanded(holdButton(voice, height)), ui::Gap(8), voicesSwitch(voice, height)})};
    const VoiceFacts facts = VoiceFacts::of(voice);
    // The session may have no state yet. An empty member list then stands in, so talkers read as
    // "Someone" and nobody counts as listening.
    const auto& state = view().session->state();
    if (auto line = voiceBarLine(facts, state ? state->members : std::vector<PartyMember>{}, compact)) {
      column.push_back(ui::Gap(4));
      column.push_back(ui::Center(ui::Text(line->text, {.style = AppTypography::body(11.5, {.color = line->color}),
                                                        .maxLines = 1,
                                                        .overflow = ui::TextOverflow::ellipsis})));
    }
    return ui::Padding({.left = 12, .right = 12, .bottom = compact ? 6.0 : 8.0},
                       ui::Column({.mainAxisSize = ui::MainAxisSize::min}, column));
  }

 private:
  ui::Ref holdButton(PartyVoice& voice, double height) const {
    const bool compact = view().compact;
    const bool talking = voice.talking(), holding = voice.holding();
    const ui::Color fill = holdFill(voice, ui::Color::white.withOpacity(0.12));
    const ui::Color ink = holding ? kInk : ui::Color::white;
    // Talking is tested before holding, because the button can be held while the microphone is
    // still opening; only then does it say so.
    const char* label = talking ? "Talking…" : holding ? "Opening mic…" : "Hold to talk";
    ui::Ref face = ui::Row(
        {.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
        {AppIcon(OverlayIcons::mic, {.size = compact ? 18.0 : 20.0, .stroke = 2, .color = ink}), ui::Gap(8),
         ui::Text(label,
                  {.style = AppTypography::body(compact ? 13 : 14, {.color = ink, .weight = 600}), .maxLines = 1})});
    // A radius of half the height gives fully round ends, 23 for a height of 46.
    return HoldToTalk(voice, ui::AnimatedContainer({.height = height,
                                                    .decoration = {.color = fill, .radius = ui::Radius(height / 2)},
                                                    .alignment = ui::Alignment::center},
                                                   {.durationMs = 120}, face));
  }

  // The label names what a tap will do, not the present state, while the icon and its dimming show
  // the present state.
  ui::Ref voicesSwitch(PartyVoice& voice, double height) const {
    const bool off = voice.voicesOff();
    const std::string tip = off ? "Turn voices on" : "Turn voices off";
    ui::Ref disc =
        ui::Box({.width = height,
                 .height = height,
                 .decoration = {.color = ui::Color::white.withOpacity(off ? 0.06 : 0.12), .shape = ui::Shape::circle}},
                ui::Center(AppIcon(off ? OverlayIcons::speakerOff : OverlayIcons::speaker,
                                   {.size = view().compact ? 20.0 : 24.0,
                                    .stroke = 2,
                                    .color = ui::Color::white.withOpacity(off ? 0.5 : 1)})));
    // The tap callback keeps only a weak reference, so it does not prolong the voice's life; a tap
    // after the voice is gone does nothing.
    std::weak_ptr<PartyVoice> weak = voice.weak_from_this();
    return ui::Tooltip({.message = tip}, Tactile({.onTap =
                                                      [weak, off] {
                                                        // Passing the old "off" value asks for the opposite
                                                        // state: off = true calls setVoices(true). Since it
                                                        // is fixed at build time, a second tap before the
                                                        // rebuild repeats the request instead of undoing it.
                                                        if (auto v = weak.lock()) v->setVoices(off);
                                                      },
                                                  .scale = 0.92,
                                                  .semanticLabel = tip},
                                                 disc, ui::Key("voices-switch")));
  }
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyVoiceBar::createState() const { return std::make_unique<PartyVoiceBarState>(); }

}  // namespace bl::party
