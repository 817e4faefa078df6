/*
 * Draws a 48-pixel microphone disc wrapped in HoldToTalk and, when voiceDockText has something to
 * say, a text pill to its right. Each build reads the voice and members anew and stores nothing
 * between builds.
 */
#include "features/watch_party/widgets/party_voice_dock.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "features/watch_party/widgets/hold_to_talk.h"
#include "features/watch_party/widgets/overlay_icons.h"
#include "features/watch_party/widgets/party_voice_lines.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl::party {

namespace {

constexpr ui::Color kBlack(0xFF000000);

class PartyVoiceDockState : public SessionListening<PartyVoiceDock> {
 public:
  ui::Ref build(ui::Context&) override {
    PartyVoice& voice = view().session->voice();
    const bool talking = voice.talking(), holding = voice.holding();
    const ui::Color fill = holdFill(voice, kBlack.withOpacity(0.55));
    ui::Ref disc = ui::AnimatedContainer(
        {.width = 48,
         .height = 48,
         .decoration = {.color = fill,
                        .shape = ui::Shape::circle,
                        .border = ui::Border::all(ui::Color::white.withOpacity(0.15), 1)},
         .alignment = ui::Alignment::center},
        {.durationMs = 120},
        AppIcon(OverlayIcons::mic, {.size = 22, .stroke = 2, .color = holding ? kBlack : ui::Color::white}));
    // The button stays the first child under a fixed key whether or not the pill follows it, so
    // the pill can come and go during a hold. The tests find the button by this key.
    ui::Refs row{ui::Keyed("voice-dock-talk", HoldToTalk(voice, disc))};
    const auto& state = view().session->state();
    // Without a session state the list is empty, so no talker can be named and the text falls to
    // the hint or the problem.
    if (auto text = voiceDockText(VoiceFacts::of(voice), state ? state->members : std::vector<PartyMember>{})) {
      row.push_back(ui::Gap(8));
      // The pill only informs: ignoring pointers lets touches reach what lies beneath. It turns
      // green for this viewer's own talking; other people's names stay on black.
      row.push_back(ui::IgnorePointer(
          ui::Box({.padding = ui::Insets::symmetric(10, 6),
                   .decoration = {.color = talking ? kTalkGreen.withOpacity(0.9) : kBlack.withOpacity(0.65),
                                  .radius = ui::Radius(16)}},
                  ui::Text(*text, {.style = AppTypography::body(12.5, {.color = talking ? kBlack : ui::Color::white}),
                                   .maxLines = 1}))));
    }
    return ui::Row({.mainAxisSize = ui::MainAxisSize::min}, row);
  }
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyVoiceDock::createState() const { return std::make_unique<PartyVoiceDockState>(); }

}  // namespace bl::party
