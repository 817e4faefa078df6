// The party sheet: its header (live dot, the two tabs, invite, change the
// title, close), the voice bar, and the open tab, laid out by the height it
// gets; it follows the party session and reloads the chat on news of it.
#include "core/i18n/tr.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/player/screen/video_fit.h"
#include "features/watch_party/sheets/party_invite_sheet.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/party_dock_icons.h"
#include "features/watch_party/widgets/party_sheet_state.h"
#include "features/watch_party/widgets/party_voice_bar.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {

namespace {

constexpr ui::Color kLive(0xffEF4444);
const ui::Color kMuted = ui::Color::white.withOpacity(0.60);

// Shared by the tabs and by the measuring in _inviteFits. Selection changes only the colour, so a
// label is equally wide either way; a weight that differed by selection would break that
// measurement.
ui::TextStyle tabStyle(bool selected) {
  return AppTypography::body(13, {.color = selected ? ui::Color::white : kMuted, .weight = 600});
}

ui::Ref Tab(const std::string& label, bool selected, std::function<void()> onTap, const std::string& key) {
  ui::Ref pill = ui::AnimatedContainer(
      {.padding = ui::Insets::symmetric(10, 6),
       .decoration = {.color = selected ? ui::Color::white.withOpacity(0.12) : ui::Color::transparent, .radius = 999}},
      {.durationMs = 200},
      ui::Text(
          label,
          {.style = tabStyle(selected), .maxLines = 1, .softWrap = false, .overflow = ui::TextOverflow::ellipsis}));
  return Tactile({.onTap = std::move(onTap), .scale = 0.97, .semanticLabel = label, .selected = selected}, pill,
                 ui::Key(key));
}

}  // namespace

// Outside the unnamed namespace because the member rows of the people tab use it too. The icon
// carries no words, so the label serves as both tooltip and semantic label.
ui::Ref HeaderButton(const IconData& icon, ui::Color color, const std::string& label, std::function<void()> onTap,
                     const std::string& key) {
  ui::Ref cell = ui::Box({.width = 36, .height = 36, .alignment = ui::Alignment::center},
                         AppIcon(icon, {.size = 20, .stroke = 2, .color = color}));
  return ui::Tooltip({.message = label},
                     Tactile({.onTap = std::move(onTap), .scale = 0.9, .semanticLabel = label}, cell, ui::Key(key)));
}

std::unique_ptr<ui::StateBase> PartySheet::createState() const { return std::make_unique<PartySheetState>(); }

// Subscribes before loading, so that news arriving during the first load is not missed.
void PartySheetState::initState() {
  _listening = session().listen([this] { _changed(); });
  base::spawn(_load());
}

// The subscription and the timer both lead back into this state, so they end here, before it goes.
void PartySheetState::dispose() {
  _listening = {};
  _highlightTimer.cancel();
}

// Every notice from the session rebuilds the sheet, but the chat is fetched again only when the
// session's chat count differs from the one held here. A change of playback or voice alone causes
// no request.
void PartySheetState::_changed() {
  if (!mounted()) return;
  if (session().chatCount() != _chatCounter) base::spawn(_load());
  setState();
}

ui::Ref PartySheetState::build(ui::Context&) {
  return ui::LayoutBuilder([this](ui::Context& cx, const ui::Constraints& c) {
    // The height is the one the parent allows, not the window's, and it must be bounded because
    // the open tab expands into what is left.
    const double h = c.maxHeight;
    const bool isShort = h < kShort;
    // On a low sheet the strip for the message being replied to takes the header's place, which
    // leaves more room for the chat. The chat gets the opposite flag below, so the strip has one
    // place at a time. On the people tab the header stays.
    const bool stripInHeader = _replyTo && _tab == SheetTab::chat && h < kReplyInHeader;
    ui::Refs parts{stripInHeader ? _replying(44) : _header(cx)};
    // The voice bar gives way first when the sheet is short. Its phone framing is judged by the
    // whole window's size, not by the sheet's.
    if (session().voiceOn() && !isShort)
      parts.push_back(ui::Keyed(ui::Key("voice-bar"),
                                ui::make<PartyVoiceBar>(view().session, phoneFraming(ui::MediaQuery::of(cx).size))));
    parts.push_back(ui::Expanded(_tab == SheetTab::people ? _people(cx) : _chat(cx, !stripInHeader, isShort, h)));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(parts));
  });
}

ui::Ref PartySheetState::_header(ui::Context&) {
  return ui::Sized({.height = 44}, ui::LayoutBuilder([this](ui::Context& cx, const ui::Constraints& c) {
                     return _headerRow(cx, c.maxWidth);
                   }));
}

ui::Ref PartySheetState::_headerRow(ui::Context& cx, double width) {
  const std::optional<PartyState>& state = session().state();
  // Two different counts: the dot's label tells how many are here, while the people tab counts
  // every member, the absent included. Both are 0 before the first state.
  const std::size_t here = state ? state->here().size() : 0, all = state ? state->members.size() : 0;
  ui::Ref dot =
      ui::Semantics({.label = trf("Watching together · {0} here", {std::to_string(here)})},
                    ui::Box({.width = 8, .height = 8, .decoration = {.color = kLive, .shape = ui::Shape::circle}}));
  ui::Refs row{
      dot, ui::Gap(8),
      Tab(
          tr("Chat"), _tab == SheetTab::chat, [this] { setState([&] { _tab = SheetTab::chat; }); }, "party-tab-chat"),
      ui::Gap(2),
      ui::Expanded(ui::Align({.alignment = ui::Alignment::centerLeft},
                             Tab(
                                 trf("People · {0}", {std::to_string(all)}), _tab == SheetTab::people,
                                 [this] { setState([&] { _tab = SheetTab::people; }); }, "party-tab-people")))};
  // Inviting can be left out when the row is tight, because the people tab has its own button for
  // it.
  if (_inviteFits(cx, width))
    row.push_back(HeaderButton(
        PartyDockIcons::addPerson, ui::Color::white, tr("Invite people"),
        [this] { base::spawn(showPartyInviteSheet(context(), view().session)); }, "party-invite"));
  if (session().canPick())
    row.push_back(HeaderButton(
        PartyDockIcons::film, kMuted, tr("Watch something else"), [this] { base::spawn(_changeTitle()); },
        "party-change-title"));
  // Without a handler there is no close button. The callback looks the handler up when tapped, so
  // it uses the one the sheet has at that moment.
  if (view().onClose)
    row.push_back(HeaderButton(
        AppIcons::close, kMuted, tr("Close"), [this] { view().onClose(); }, "party-close"));
  return ui::Padding({.left = 12, .right = 4}, ui::Row(std::move(row)));
}

// Translated labels, the member count and the text scale all change the width, so the labels are
// measured rather than assumed. They must stay the same two that _headerRow shows. The other
// optional buttons are passed on as flags, since they compete for the same width.
bool PartySheetState::_inviteFits(ui::Context& cx, double width) const {
  const std::optional<PartyState>& state = session().state();
  const double scale = ui::MediaQuery::of(cx).textScaleFactor;
  double labels = 0;
  for (const std::string& label :
       {tr("Chat"), trf("People · {0}", {std::to_string(state ? state->members.size() : 0)})}) {
    ui::Paragraph p(ui::TextSpan{.text = label, .style = tabStyle(true)}, {.maxLines = 1}, scale);
    labels += p.maxIntrinsicWidth();
  }
  return inviteFits(labels, width, session().canPick(), static_cast<bool>(view().onClose));
}

// Waits twice, and the sheet may go during either wait. The guard is taken before the first, and
// is tested ahead of mounted(), which may be called only while this object still exists.
base::Task<> PartySheetState::_changeTitle() {
  auto alive = _alive.guard();
  auto picking = WatchPartyDoors::pickTitle(context(), "Change what you watch");
  const std::optional<ApiContent> pick = co_await picking;
  if (!pick || !alive || !mounted()) co_return;
  const std::optional<PartyState>& state = session().state();
  // Picking the title already playing ends here; sending it would take the party back to the
  // start.
  if (state && state->item.contentId == pick->contentId) co_return;
  // From here on only locals are used, so the change and its notice go through even if the sheet
  // closes meanwhile.
  std::shared_ptr<PartySession> party = view().session;
  PartyItem item;
  item.contentId = pick->contentId;
  item.title = pick->title;
  // A new title starts from position 0 and not from where the last one stood.
  ActOptions options{.item = item, .pos = 0.0};
  auto acting = party->act("item", options);
  // The notice appears only when the action reports success.
  if (co_await acting) party->flash("Switching to " + pick->title);
}

}  // namespace bl::party
