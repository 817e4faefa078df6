/*
 * Builds the layers over the film from the session's state and the options the player passes in.
 * The state object listens to the session and also ticks twice a second, and both lead to a
 * rebuild that decides afresh which layers exist. The status text comes from partyOverlayLine,
 * which picks one message by urgency and can be called without a view. partyOverlayFor translates
 * the player's layout into options, and that is where the stacked layout loses the layers its
 * panel makes needless.
 */
#include "features/watch_party/widgets/party_overlay.h"

#include <algorithm>

#include "base/async/clock.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/overlay_icons.h"
#include "features/watch_party/widgets/party_chat_bubbles.h"
#include "features/watch_party/widgets/party_icons.h"
#include "features/watch_party/widgets/party_rising.h"
#include "features/watch_party/widgets/party_voice_dock.h"
#include "features/watch_party/widgets/party_waiting_card.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl::party {

namespace {

constexpr ui::Color kBlack(0xFF000000);

// Gives an empty string for an id that isn't among the members, which holdLine takes as a sign to
// skip it.
std::string memberName(const PartyState& s, const std::string& id) {
  for (const PartyMember& m : s.members) {
    if (m.id == id) return m.name;
  }
  return "";
}

// Names up to three of the people a hold waits for, such as "Waiting for you, Ana · 3s". There is
// no line once the server's clock reaches the hold's end, or when none of the ids has a name.
std::optional<std::string> holdLine(const PartySession& session, const PartyState& s) {
  const std::int64_t now = session.serverNow();
  if (!s.hold || now >= s.hold->until) return std::nullopt;
  std::string names;
  int count = 0;
  for (const std::string& id : s.hold->users) {
    const std::string name = id == session.userId ? "you" : memberName(s, id);
    // The count rises only for a name that is written, so an unknown id doesn't use up one of the
    // three places.
    if (name.empty() || count == 3) continue;
    names += (count++ ? ", " : "") + name;
  }
  if (names.empty()) return std::nullopt;
  // Rounds up to whole seconds: 2001 ms left shows 3s and 1 ms shows 1s. The end was ruled out
  // above, so it can't show 0s.
  const std::int64_t left = (s.hold->until - now + 999) / 1000;
  return "Waiting for " + names + " · " + std::to_string(left) + "s";
}

class PartyOverlayState : public ui::State<PartyOverlay> {
 public:
  void initState() override {
    _sub = session().listen([this] {
      if (mounted()) setState();
    });
    // A countdown moves with the clock, not with session changes, so it needs its own rebuilds.
    // They also take the line away when time is up, even if the state still carries the hold.
    // Without a hold the tick does nothing.
    _tick = base::Timer::periodic(500, [this] {
      const auto& s = session().state();
      if (s && s->hold && mounted()) setState();
    });
  }
  // Both callbacks hold a bare pointer to this object, so they have to end before it does.
  void dispose() override {
    _sub = {};
    _tick.cancel();
  }

  ui::Ref build(ui::Context&) override {
    const PartyOverlayOptions& o = view().options;
    // Later layers lie on top, so the reactions go in first, and they let taps through to what is
    // below. Keys tell the layers apart as their neighbours come and go.
    ui::Refs layers{ui::Keyed("party-reactions", ui::PositionedFill(ui::IgnorePointer(reactions())))};
    if (ui::Ref top = topRow()) {
      layers.push_back(ui::Keyed(
          "party-top", ui::Positioned({.left = 24, .top = o.strip ? 12.0 : 76.0, .right = 24}, ui::Center(top))));
    }
    // Bubbles stand in for the chat panel, so they need a panel that can be opened and is closed
    // now.
    if (o.onOpenParty && !o.panelShown) {
      layers.push_back(ui::Keyed(
          "party-bubbles",
          ui::PositionedFill(ui::make<PartyChatBubbles>(PartyChatBubblesOptions{
              .session = o.session, .onOpen = o.onOpenParty, .controlsShown = o.controlsShown, .locked = o.locked}))));
    }
    if (session().voiceOn() && !o.locked && !o.panelShown) {
      layers.push_back(ui::Keyed("party-voice-dock",
                                 ui::Positioned({.left = 16, .top = o.top}, ui::make<PartyVoiceDock>(o.session))));
    }
    // Unlike the bubbles, the pill stays while the panel is shown, since the same callback also
    // closes it.
    if (o.controlsShown && o.onOpenParty) {
      layers.push_back(ui::Keyed("party-people", ui::Positioned({.top = o.top, .right = 16}, peoplePill())));
    }
    return ui::Stack(std::move(layers));
  }

 private:
  PartySession& session() const { return *view().options.session; }

  ui::Ref reactions() const {
    // A reaction's x is a fraction of the width, known only at layout: 0.25 on a film 1280 wide
    // puts it at 320, less the view's own left offset. The key by id keeps each rising view
    // matched to its reaction when others end.
    return ui::LayoutBuilder([session = view().options.session](ui::Context&, const ui::Constraints& c) {
      const ui::Size size = c.biggest();
      ui::Refs risings;
      for (const FloatingReaction& r : session->floating()) {
        const double x = r.x * size.width;
        risings.push_back(
            ui::Keyed("rising-" + std::to_string(r.id),
                      ui::Positioned({.left = x - PartyRising::kLeft, .bottom = PartyRising::kBottom},
                                     ui::make<PartyRising>(PartyRisingOptions{
                                         .height = size.height, .emoji = r.emoji, .name = r.name, .color = r.color}))));
      }
      // Unclipped, a reaction that comes or goes damages only its own place.
      return ui::Stack({.clip = false}, std::move(risings));
    });
  }

  // The waiting card comes before any status line. In a strip both give way to the controls, as
  // there is no height for the two together; null means no layer.
  ui::Ref topRow() const {
    const PartyOverlayOptions& o = view().options;
    const PartySession& s = session();
    const auto& state = s.state();
    if (state && state->waitingForCompany) {
      if (o.strip && o.controlsShown) return nullptr;
      // The card takes taps unless the screen is locked, while the status line below lets them
      // through at all times.
      return ui::IgnorePointer(ui::make<PartyWaitingCard>(waitingCardFor(*o.session, true)), o.locked);
    }
    if (o.strip && o.controlsShown) return nullptr;
    const std::optional<std::string> line = partyOverlayLine(s);
    if (!line) return nullptr;
    return ui::IgnorePointer(ui::Box({.padding = ui::Insets::symmetric(14, 8),
                                      .decoration = {.color = kBlack.withOpacity(0.72), .radius = ui::Radius(20)}},
                                     ui::Text(*line, {.style = AppTypography::body(13, {.color = ui::Color::white}),
                                                      .align = ui::TextAlign::center})));
  }

  ui::Ref peoplePill() const {
    const auto& state = session().state();
    // Before the first state arrives the pill counts 0 people.
    const std::size_t here = state ? state->here().size() : 0;
    ui::Ref face = ui::Box(
        {.padding = ui::Insets::symmetric(12, 8),
         .decoration = {.color = kBlack.withOpacity(0.55), .radius = ui::Radius(999)}},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                {AppIcon(PartyIcons::people, {.size = 18, .stroke = 2, .color = ui::Color::white}), ui::Gap(6),
                 ui::Text(std::to_string(here),
                          {.style = AppTypography::body(13, {.color = ui::Color::white, .weight = 600})}),
                 ui::Gap(6), AppIcon(OverlayIcons::chat, {.size = 16, .stroke = 2, .color = ui::Color::white})}));
    return Tactile(
        {.onTap = view().options.onOpenParty, .semanticLabel = std::to_string(here) + " here · Open the party"}, face,
        ui::Key("party-people-pill"));
  }

  base::Subscription _sub;
  base::Timer _tick;
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyOverlay::createState() const { return std::make_unique<PartyOverlayState>(); }

// The first case that applies wins: no state, a lost host, a hold, a party under way, then one
// that hasn't started.
std::optional<std::string> partyOverlayLine(const PartySession& session) {
  const auto& s = session.state();
  if (!s) return std::nullopt;
  if (s->hostAwaySince) {
    // A host who can read this is back, so the wording differs from what the others see.
    if (session.isHost()) return "Reconnected — the party is paused";
    const auto host = s->host();
    return (host ? host->name : std::string("The host")) + " lost connection — the party is paused";
  }
  if (auto hold = holdLine(session, *s)) return hold;
  // Once the party plays or has had an action, the prompts to start are over. A lost connection
  // then hides the passing notice, and with neither there is no line.
  if (s->playing || s->lastAction) {
    if (session.phase() == PartyPhase::live && !session.connected()) return "Reconnecting…";
    return session.notice();
  }
  // Whoever may control playback is asked to press play; the others read whom they wait for.
  if (session.canControl()) return "Press play when everyone is here";
  const auto host = s->host();
  return "Waiting for " + (host ? host->name : std::string("the host")) + " to start";
}

ui::Ref partyOverlayFor(std::shared_ptr<PartySession> session, const StreamPartyOverlay& at) {
  // Stacked, the missing callback removes the bubbles and the pill, and panelShown removes the
  // voice dock. Reactions and the top line remain.
  const bool stacked = partyLayoutOf(at.window) == PartyLayout::stacked;
  return ui::make<PartyOverlay>(PartyOverlayOptions{.session = std::move(session),
                                                    .controlsShown = at.controlsShown,
                                                    .locked = at.locked,
                                                    .top = at.top,
                                                    .onOpenParty = stacked ? nullptr : at.onOpenParty,
                                                    .panelShown = stacked || at.panelShown,
                                                    .strip = at.strip});
}

}  // namespace bl::party
