// The party sheet's people tab: invite, one row per member with the voice
// mark, the status and the host's actions, the host's two mode switches (or
// the rules line for everyone else), and ending the party.
#include "core/i18n/tr.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/question_dialog.h"
#include "core/widgets/tactile.h"
#include "features/watch_party/sheets/party_invite_sheet.h"
#include "features/watch_party/widgets/party_dock_icons.h"
#include "features/watch_party/widgets/party_face.h"
#include "features/watch_party/widgets/party_sheet_state.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl::party {

namespace {

const ui::Color kMuted = ui::Color::white.withOpacity(0.60);
constexpr ui::Color kGreen(0xff10B981);
constexpr ui::Color kAmber(0xffFBBF24);
constexpr ui::Color kDark(0xff111111);

// The icon is a pointer so that a caller can pass nullptr: the row then holds the label alone,
// with no gap before it, as the button that ends the party does. The label doubles as the semantic
// label.
ui::Ref OutlinedButton(const std::string& label, const IconData* icon, std::function<void()> onTap,
                       const std::string& key) {
  ui::Refs inside;
  if (icon)
    inside.insert(inside.end(), {AppIcon(*icon, {.size = 18, .stroke = 2, .color = ui::Color::white}), ui::Gap(8)});
  inside.push_back(ui::Text(label, {.style = AppTypography::body(13.5, {.color = ui::Color::white, .weight = 600})}));
  ui::Ref box =
      ui::Box({.height = 40,
               .decoration = {.radius = 999, .border = ui::Border::all(ui::Color::white.withOpacity(0.25), 1)},
               .alignment = ui::Alignment::center},
              ui::Row({.mainAxis = ui::MainAxisAlignment::center}, std::move(inside)));
  return Tactile({.onTap = std::move(onTap), .scale = 0.98, .semanticLabel = label}, box, ui::Key(key));
}

// The circle behind is 42 wide and a picture in it 37, which leaves a ring of 2.5 in the member's
// colour all round. The initial has no disc of its own and stands straight on that colour.
ui::Ref MemberFace(const PartyMember& m, ui::Color color) {
  ui::Ref inside;
  // rfind with position 0 can match only at the very start, so this tests for the prefix "http". A
  // missing picture, or one whose address begins otherwise, gets the letter instead.
  if (m.image && m.image->rfind("http", 0) == 0) {
    inside = ui::Center(PartyFace(37, m.image, m.name));
  } else {
    inside =
        ui::Center(ui::Text(faceLetter(m.name), {.style = AppTypography::body(16, {.color = kDark, .weight = 700})}));
  }
  // Hidden from semantics because the row's title already gives the name.
  return ui::ExcludeSemantics(
      ui::Box({.width = 42, .height = 42, .decoration = {.color = color, .shape = ui::Shape::circle}}, inside));
}

// The first rule that holds wins, so a member who is buffering reads "Buffering…" even when not
// present, and an absent Premium member reads "Away". Only present members without Premium reach
// the last line, where freeHost picks the wording.
std::string statusOf(const PartyMember& m, const PartyState& s) {
  if (m.buffering) return "Buffering…";
  if (!m.present) return "Away";
  if (m.premium) return tr("Premium");
  return s.freeHost ? tr("Without Premium") : tr("Guest of the host");
}

}  // namespace

// Rebuilt from the session's current state, and empty until there is one. The reference to that
// state serves this build only: the callbacks capture just the sheet and ask the session again
// when tapped.
ui::Ref PartySheetState::_people(ui::Context&) {
  const std::optional<PartyState>& state = session().state();
  if (!state) return ui::Nothing();
  // Compared by id with the state's hostId, not by a member's host flag, so the host's controls
  // appear even if no member in the list carries that flag.
  const bool hostView = state->hostId == session().userId;
  ui::Refs items{OutlinedButton(
                     tr("Invite people"), &PartyDockIcons::addPerson,
                     [this] { base::spawn(showPartyInviteSheet(context(), view().session)); }, "people-invite"),
                 ui::Gap(8)};
  for (const PartyMember& m : state->members) items.push_back(_member(m, hostView));
  items.push_back(ui::Gap(12));
  if (hostView) {
    items.push_back(_modeSwitch("Who controls playback", state->control, "control"));
    items.push_back(ui::Gap(12));
    items.push_back(_modeSwitch("Who picks what to watch", state->pick, "pick"));
    items.push_back(ui::Gap(16));
    // The tap opens a question first; nothing is sent until that is answered with yes.
    items.push_back(OutlinedButton(
        "End the party", nullptr, [this] { base::spawn(_endParty()); }, "people-end"));
  } else {
    // The list may hold no host member, and the sentences then begin with "The host".
    const std::optional<PartyMember> host = state->host();
    const std::string hostName = host ? host->name : "The host";
    // The two settings are independent, so the sentences are built apart and joined. With control
    // for everyone, pick for the host and a host named Hana, the line reads "Everyone can play,
    // pause and skip. Hana picks what to watch."
    const std::string control = state->control == PartyControl::everyone ? "Everyone can play, pause and skip."
                                                                         : hostName + " controls playback.";
    const std::string pick = state->pick == PartyControl::everyone ? "Anyone here can pick what to watch."
                                                                   : hostName + " picks what to watch.";
    items.push_back(ui::Text(control + " " + pick, {.style = AppTypography::prose(kMuted, 13)}));
  }
  return ui::Keyed(
      ui::Key("party-people"),
      ui::ScrollView({.padding = {.left = 12, .top = 8, .right = 12, .bottom = 16}},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(items))));
}

// Reads the session's state without checking it, so call it only once a state is known to exist;
// _people returns early otherwise.
ui::Ref PartySheetState::_member(const PartyMember& m, bool hostView) {
  const PartyState& s = *session().state();
  PartyVoice& voice = session().voice();
  const bool self = m.id == session().userId;
  std::string title = m.name;
  if (self) title += " (you)";
  if (m.host) title += " · Host";
  // Two sources tell who is in the voice room: the party state's flag and the live list of voices.
  // Being in the list is enough even where the flag is still false, and for other members the list
  // is the only source for talking.
  bool inRoom = m.voice, open = false;
  for (const VoiceParticipant& p : voice.voices())
    if (p.id == m.id) {
      inRoom = true;
      open = p.talking;
    }
  // The viewer's own microphone is read from the voice object and replaces whatever the list said.
  // It does not put the viewer in the room: without inRoom no mark is drawn at all.
  if (self) open = voice.talking();
  ui::Refs titleRow{
      ui::Flexible(ui::Text(title, {.style = AppTypography::body(14, {.color = ui::Color::white, .weight = 600}),
                                    .maxLines = 1,
                                    .overflow = ui::TextOverflow::ellipsis}))};
  if (inRoom) {
    titleRow.push_back(ui::Gap(6));
    titleRow.push_back(ui::Semantics({.label = open ? "Talking" : "Listening"},
                                     AppIcon(open ? PartyDockIcons::mic : PartyDockIcons::headphones,
                                             {.size = 15, .stroke = 2, .color = open ? kGreen : kMuted})));
  }
  ui::Refs row{
      MemberFace(m, session().colorOf(m.id)), ui::Gap(12),
      ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                              {ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(titleRow)),
                               ui::Text(statusOf(m, s), {.style = AppTypography::body(12, {.color = kMuted})})}))};
  // These buttons show on the host's screen and never on the host's own row, so the host cannot
  // remove themselves here. Each callback copies the id, since m refers into a state that may have
  // been replaced by the time of the tap.
  if (hostView && !self) {
    // Hosting can be handed only to someone present who has Premium, unless freeHost lifts that
    // condition. With freeHost false, a present member without Premium gets the remove button
    // alone.
    if (m.present && (m.premium || s.freeHost))
      row.push_back(HeaderButton(
          PartyDockIcons::award, kAmber, "Make host",
          [this, id = m.id] { base::spawn(session().act("host", {.userId = id})); }, "make-host-" + m.id));
    row.push_back(HeaderButton(
        PartyDockIcons::removePerson, kMuted, "Remove",
        [this, id = m.id] { base::spawn(session().act("kick", {.userId = id})); }, "remove-" + m.id));
  }
  // Keyed by id, so a row is matched to its member and not to its position when others join or
  // leave.
  return ui::Keyed(ui::Key("member-" + m.id), ui::Padding({.vertical = 6}, ui::Row(std::move(row))));
}

// The type serves twice: it is the action sent to the session and the prefix of the segment keys,
// so "control" gives "control-host" and "control-everyone". The switch keeps no choice of its own.
// A tap only sends the action, and the highlight moves when the session's state brings a new mode.
ui::Ref PartySheetState::_modeSwitch(const std::string& title, PartyControl mode, const std::string& type) {
  // Captures by reference, which is fine because it runs only inside this call. The tap callback
  // within outlives the call and therefore copies on, type and value.
  auto segment = [&](const std::string& label, PartyControl value) {
    const bool on = mode == value;
    ui::Ref face = ui::Box(
        {.height = 34,
         .decoration = {.color = on ? ui::Color::white.withOpacity(0.16) : ui::Color::transparent, .radius = 999},
         .alignment = ui::Alignment::center},
        ui::Text(label, {.style = AppTypography::body(13, {.color = on ? ui::Color::white : kMuted, .weight = 600})}));
    return ui::Expanded(
        Tactile({.onTap =
                     [this, on, type, value] {
                       // Tapping the segment already chosen sends nothing.
                       if (on) return;
                       base::spawn(session().act(type, {.mode = value == PartyControl::host ? "host" : "everyone"}));
                     },
                 .scale = 0.98,
                 .semanticLabel = label,
                 .selected = on},
                face, ui::Key(type + "-" + (value == PartyControl::host ? "host" : "everyone"))));
  };
  // "Only me" is right only on the host's screen, and _people builds the switches for the host
  // alone.
  ui::Ref segments =
      ui::Box({.padding = ui::Insets::all(3),
               .decoration = {.radius = 999, .border = ui::Border::all(ui::Color::white.withOpacity(0.18), 1)}},
              ui::Row({segment("Only me", PartyControl::host), segment("Everyone", PartyControl::everyone)}));
  // The group is announced by its title as written, while the text on screen is upper-cased.
  // Without the group label, the segments of both switches would be announced alike.
  return ui::Semantics(
      {.label = title, .container = true},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                 {ui::Text(upperText(title),
                           {.style = AppTypography::body(11, {.color = kMuted, .letterSpacing = 0.6, .weight = 700})}),
                  ui::Gap(6), segments}));
}

// The session pointer is copied and the question created before the first suspension, while the
// sheet still exists. After the wait only the local copy is used, never a member of the sheet,
// which may be gone by then.
base::Task<> PartySheetState::_endParty() {
  std::shared_ptr<PartySession> party = view().session;
  auto asking = askQuestion(context(), {.title = "End the party for everyone?",
                                        .yes = {"End it", "end-party-yes"},
                                        .no = {"Keep watching", "end-party-no"}});
  // The answer is acted on even when the sheet went meanwhile.
  if (co_await asking) co_await party->act("end");
}

}  // namespace bl::party
