/*
 * Shows the sheet that invites people to a party: link actions at the top, and below them the
 * friends who can be added to a group party. Its state listens to the session and to the search
 * text and rebuilds on either, and a session change may also start the friend list loading.
 * _load() and _add() suspend on the network, so they check that the state still exists before they
 * change it. The functions at the end carry out copying, sharing and sending, and need a context
 * but not the sheet.
 */
#include "features/watch_party/sheets/party_invite_sheet.h"

#include <cmath>
#include <set>

#include "base/async/alive.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "core/widgets/view_link_messenger.h"
#include "features/circle/data/circle_api.h"
#include "features/shell/app_sheet.h"
#include "features/watch_party/sheets/party_limit_sheets.h"
#include "features/watch_party/sheets/party_round_button.h"
#include "features/watch_party/widgets/party_face.h"
#include "features/watch_party/widgets/party_icons.h"
#include "features/watch_party/widgets/party_pill.h"
#include "platform/clipboard/clipboard.h"
#include "platform/share/share.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {
namespace {

constexpr ui::Color kPink(0xffEC4899);
constexpr ui::Color kTelegram(0xff229ED9);
constexpr ui::Color kWhatsApp(0xff25D366);
constexpr ui::Color kGreen(0xff10B981);

// What the end of a friend's row shows; _stateOf() picks the value.
enum class FriendState { none, adding, added, here };

// One line with an ellipsis unless the caller asks for more; the longer notes pass 2 or 3.
ui::Ref line(std::string s, double size, ui::Color color, int weight = 400, std::optional<int> lines = 1) {
  return ui::Text(std::move(s), {.style = AppTypography::body(size, {.color = color, .weight = weight}),
                                 .maxLines = lines,
                                 .overflow = ui::TextOverflow::ellipsis});
}

class InviteSheetState : public ui::State<PartyInviteSheet> {
 public:
  void initState() override {
    // The listener redraws and also retries the load, because the party's state may arrive after
    // the sheet is open.
    _changes = session().listen([this] { _sessionChanged(); });
    _typed = _search.textChanges().listen([this] {
      if (mounted()) setState();
    });
    // The session may have its state already, so the first load can't wait for a change.
    _loadIfGroup();
  }
  void dispose() override {
    // Both callbacks capture this, so the subscriptions are given up as soon as the view goes.
    _changes = {};
    _typed = {};
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  PartySession& session() const { return *view().session; }
  const std::optional<PartyState>& state() const { return session().state(); }
  // False too while the session has no state, so no friends are asked for before the kind of party
  // is known.
  bool group() const { return state() && !state()->dm; }

  void _sessionChanged() {
    if (!mounted()) return;
    setState();
    _loadIfGroup();
  }
  void _loadIfGroup() {
    // Runs on each session change; the two flags keep a loaded list or a running request from
    // starting another.
    if (group() && !_friends && !_loading) base::spawn(_load());
  }
  base::Task<> _load() {
    // Taken before the first suspension, so that it can tell afterwards whether this object was
    // destroyed meanwhile.
    auto alive = _alive.guard();
    // Set before the request, since a session change during the wait comes back to _loadIfGroup().
    setState([&] { _loading = true; });
    // The answer stays in a local until the check below, because the members may be gone by then.
    // Any exception leaves it empty, which is what marks the load as failed.
    std::optional<std::vector<SocialUser>> got;
    try {
      auto asking = CircleApi::shareTargets();
      ShareTargets t = co_await asking;
      got = std::move(t.friends);
    } catch (...) {
    }
    // The order matters: alive guards against a destroyed object, on which mounted() could not be
    // called.
    if (!alive || !mounted()) co_return;
    setState([&] {
      if (got)
        _friends = std::move(got);
      else
        _failed = true;
      _loading = false;
    });
  }

  FriendState _stateOf(const SocialUser& f) const {
    // Membership in the party wins over the local sets, so a row moves from "Added" to "In the
    // party" once the session lists that person.
    if (state())
      for (const auto& m : state()->members)
        if (m.id == f.id) return FriendState::here;
    if (_added.count(f.id)) return FriendState::added;
    if (_adding.count(f.id)) return FriendState::adding;
    return FriendState::none;
  }

  // The friend is taken by value because the coroutine can outlast the row that started it.
  base::Task<> _add(SocialUser f) {
    // A circle id of 0 means there is no chat to add anyone to, so the sheet points to the link
    // and sends no request.
    if (!state() || state()->circleId == 0) {
      showAppSnackBar(context(), tr("Can't add people here. Send the link instead."), {.kind = AppSnackKind::info});
      co_return;
    }
    auto alive = _alive.guard();
    // Copied before the wait, as the session's state can change while the request runs.
    const std::int64_t circle = state()->circleId;
    setState([&] { _adding.insert(f.id); });
    try {
      auto adding = CircleApi::addMember(circle, f.id);
      co_await adding;
      session().log("click", "invite", base::Json{{"who", "friend"}});
      // Needs no setState of its own: the one at the end of the method redraws with both sets up
      // to date.
      if (alive && mounted()) _added.insert(f.id);
    } catch (const ApiException& e) {
      if (alive && mounted()) showAppSnackBar(context(), e.message(), {.kind = AppSnackKind::error});
    } catch (...) {
      if (alive && mounted())
        showAppSnackBar(context(), tr("That didn't send"),
                        {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    }
    // Reached after success and failure alike. On failure the id is then in neither set, so the
    // row offers "Add" again.
    if (alive && mounted()) setState([&] { _adding.erase(f.id); });
  }

  void _send(const std::string& channel) {
    // The message is built from the party's item, which exists only once the state is there.
    if (!state()) return;
    session().log("click", "invite", base::Json{{"who", channel}});
    // Opening the link goes on after this call returns, so the guard is passed along with the
    // context.
    sendPartyInvite(context(), _alive.guard(), channel, session().code, state()->item);
  }
  // Needs just the code, so unlike _share() it works before the state has arrived.
  void _copy() {
    session().log("click", "invite", base::Json{{"who", "copy"}});
    copyPartyInvite(context(), session().code);
  }
  void _share() {
    if (!state()) return;
    session().log("click", "invite", base::Json{{"who", "share"}});
    sharePartyInvite(context(), session().code, state()->item);
  }

  ui::Ref _header(ui::Context& cx);
  ui::Ref _actions();
  ui::Ref _friendRows(ui::Context& cx);
  ui::Ref _friendRow(ui::Context& cx, const SocialUser& f);

  // Unset means no list has arrived; an empty list means there are no friends. _friendRows() shows
  // a different text or spinner for each.
  std::optional<std::vector<SocialUser>> _friends;
  bool _failed = false, _loading = false;
  // Friend ids. An id stays in _adding for the length of its request, and in _added for as long as
  // the sheet's state exists.
  std::set<std::string> _added, _adding;
  ui::TextEditingController _search;
  base::Subscription _changes, _typed;
  base::AliveFlag _alive;
};

ui::Ref InviteSheetState::_header(ui::Context& cx) {
  const AppColors& p = AppColors::of(cx);
  ui::Ref close =
      ui::Tooltip({.message = tr("Close")},
                  Tactile({.onTap = [this] { ui::Navigator::of(context()).pop(); }, .semanticLabel = tr("Close")},
                          ui::Box({.width = 36, .height = 36, .alignment = ui::Alignment::center},
                                  AppIcon(AppIcons::close, {.size = 18, .color = p.mutedText})),
                          ui::Key("invite-close")));
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                 {ui::Expanded(line(tr("Invite people"), 19, p.text, 700)), close});
}

ui::Ref InviteSheetState::_actions() {
  // Until the state arrives the share button gets no handler, since the shared text needs the
  // item.
  const bool known = state().has_value();
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .spacing = 8},
                 {ui::Expanded(PartyPill({.label = tr("Share the link"),
                                          .onTap = known ? std::function<void()>([this] { _share(); }) : nullptr,
                                          .icon = PartyIcons::share,
                                          .fullWidth = true,
                                          .fill = kPink,
                                          .ink = ui::Color::white,
                                          .key = ui::Key("invite-share-link")})),
                  PartyRoundButton({.label = tr("Copy the invite link"),
                                    .icon = PartyIcons::copy,
                                    .fill = ui::Color::white.withOpacity(0.12),
                                    .onTap = [this] { _copy(); },
                                    .key = ui::Key("invite-sheet-copy")}),
                  PartyRoundButton({.label = tr("Send the invite on Telegram"),
                                    .icon = PartyIcons::share,
                                    .fill = kTelegram,
                                    .onTap = [this] { _send("telegram"); },
                                    .key = ui::Key("invite-sheet-telegram")}),
                  PartyRoundButton({.label = tr("Send the invite on WhatsApp"),
                                    .icon = PartyIcons::whatsapp,
                                    .fill = kWhatsApp,
                                    .onTap = [this] { _send("whatsapp"); },
                                    .key = ui::Key("invite-sheet-whatsapp")})});
}

ui::Ref InviteSheetState::_friendRow(ui::Context& cx, const SocialUser& f) {
  const AppColors& p = AppColors::of(cx);
  // Someone without a name is shown by username, or by an empty text if that is unset too.
  const std::string shown = f.name.empty() ? f.displayUsername.value_or("") : f.name;
  ui::Ref end;
  switch (_stateOf(f)) {
    case FriendState::here:
      end = line(tr("In the party"), 13, p.mutedText);
      break;
    case FriendState::added:
      end = ui::Row(
          {.mainAxisSize = ui::MainAxisSize::min, .spacing = 4},
          {AppIcon(AppIcons::check, {.size = 16, .stroke = 2.2, .color = kGreen}), line(tr("Added"), 13, kGreen, 600)});
      break;
    case FriendState::adding:
      // There is no handler here, so a second tap can't send the same request twice.
      end = SettingsButton({.label = tr("Add"), .busy = true});
      break;
    case FriendState::none:
      // The closure holds its own copy of the friend, independent of the list being drawn.
      end = SettingsButton({.label = tr("Add"), .onTap = [this, f] { base::spawn(_add(f)); }},
                           ui::Key("invite-add-" + f.id));
      break;
  }
  return ui::Padding({.top = 6, .bottom = 6}, ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                                                      {PartyFace(36, f.image, shown), ui::Gap(12),
                                                       ui::Expanded(line(shown, 14.5, p.text, 600)), ui::Gap(8), end}));
}

ui::Ref InviteSheetState::_friendRows(ui::Context& cx) {
  const AppColors& p = AppColors::of(cx);
  // Tested before the spinner: without a group party no load starts, so waiting for _friends would
  // never end.
  if (!group())
    return line(tr("This party is in a one-to-one chat. Send the link to bring more people in."), 13.5, p.mutedText,
                400, 3);
  // A failed load leaves _friends unset, so this too has to come before the spinner.
  if (_failed) return line(tr("Your friends didn't load. Send the link instead."), 13.5, p.mutedText, 400, 3);
  if (!_friends)
    return ui::Padding({.all = 16}, ui::Center(ui::Sized({.width = 20, .height = 20},
                                                         ui::CircularProgress({.color = p.text, .strokeWidth = 2}))));
  if (_friends->empty()) return line(tr("No friends here yet. Send the link instead."), 13.5, p.mutedText, 400, 3);
  ui::Refs rows = {line(tr("They get the party in their chats, one tap to join."), 13.5, p.mutedText, 400, 3),
                   ui::Gap(8)};
  // The search field appears from seven friends on; a shorter list is shown without it.
  if (_friends->size() >= 7) {
    rows.push_back(ui::Box(
        {.height = 40,
         .padding = ui::Insets::symmetric(12, 0),
         .decoration = {.color = p.text.withOpacity(0.06), .radius = 12},
         .alignment = ui::Alignment::centerLeft},
        ui::Keyed(ui::Key("invite-search"), ui::TextField({.controller = &_search,
                                                           .hint = tr("Search friends"),
                                                           .style = AppTypography::body(14, {.color = p.text}),
                                                           .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                                                           .action = ui::TextInputAction::search}))));
    rows.push_back(ui::Gap(4));
  }
  // The query is trimmed and lower-cased, then looked for anywhere in the name or the username, so
  // " ANN " finds "Joanna". An empty query keeps everyone.
  const std::string q = lowerText(trimText(_search.text()));
  ui::Refs list;
  for (const SocialUser& f : *_friends)
    if (q.empty() || lowerText(f.name).find(q) != std::string::npos ||
        lowerText(f.displayUsername.value_or("")).find(q) != std::string::npos)
      list.push_back(ui::Keyed(ui::Key("invite-friend-" + f.id), _friendRow(cx, f)));
  // A short list takes just the height it needs; a long one scrolls within what the sheet has
  // left.
  rows.push_back(ui::Flexible(ui::ScrollView({.shrinkWrap = true}, ui::Column(std::move(list)))));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    std::move(rows));
}

ui::Ref InviteSheetState::build(ui::Context& cx) {
  const AppColors& p = AppColors::of(cx);
  ui::Refs column = {_header(cx)};
  if (state()) {
    column.push_back(ui::Gap(4));
    column.push_back(line(tr("Anyone with the link can join, free."), 13.5, p.mutedText, 400, 2));
  }
  // Only the friend rows are flexible, so the header and the actions keep their height when space
  // is short.
  column.insert(column.end(), {ui::Gap(16), _actions(), ui::Gap(20), line(tr("Add friends"), 15, p.text, 600),
                               ui::Gap(8), ui::Flexible(_friendRows(cx))});
  // The builder can run again with new constraints, so it keeps the column and passes on a copy
  // each time.
  return ui::LayoutBuilder([column = std::move(column), &p](ui::Context& inner, const ui::Constraints& k) {
    // The sheet takes at most 88% of the height on offer, so 1000 allows 880. With no finite limit
    // a share of it would be meaningless, and 720 is used.
    return ui::Box(
        {.constraints = ui::Constraints{.maxHeight = std::isfinite(k.maxHeight) ? k.maxHeight * 0.88 : 720},
         .padding = ui::Insets{20, 18, 20, 18},
         .decoration = {.color = p.sheet, .radius = sheetRadius(inner, 18), .border = ui::Border::all(p.line)}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, column));
  });
}

}  // namespace

std::unique_ptr<ui::StateBase> PartyInviteSheet::createState() const { return std::make_unique<InviteSheetState>(); }

void copyPartyInvite(ui::Context& cx, const std::string& code) {
  platform::clipboard().setText(partyInviteLink(code));
  // The copy is made either way; the notice is the part that needs a mounted context.
  if (cx.mounted()) showAppSnackBar(cx, tr("Invite link copied"), {.kind = AppSnackKind::success});
}

void sharePartyInvite(ui::Context& cx, const std::string& code, const PartyItem& item) {
  // Any outcome other than copied falls back to putting the bare link on the clipboard. That call
  // shows its own notice, hence the return, which avoids a second one.
  if (platform::shareText(partyInviteMessage(item) + " " + partyInviteLink(code)) != platform::ShareOutcome::copied)
    return copyPartyInvite(cx, code);
  if (cx.mounted()) showAppSnackBar(cx, tr("Invite link copied"), {.kind = AppSnackKind::success});
}

void sendPartyInvite(ui::Context& cx, base::AliveGuard alive, const std::string& channel, const std::string& code,
                     const PartyItem& item) {
  // Any channel other than "telegram" is sent to WhatsApp.
  const bool telegram = channel == "telegram";
  const std::string link = partyInviteLink(code), message = partyInviteMessage(item);
  // The address is built before the coroutine starts, so the references to the code and item
  // aren't needed later.
  std::string url = telegram ? telegramShareUrl(link, message) : whatsAppShareUrl(link, message);
  // A coroutine lambda's captures live in the closure and not in the coroutine's frame, so the
  // closure is handed to base::launch instead of being called and dropped here. The messenger
  // carries the guard, as the context may be gone before it has something to say.
  base::spawn(base::launch([url = std::move(url), telegram,
                            m = std::make_shared<ViewLinkMessenger>(&cx, std::move(alive))]() -> base::Task<> {
    co_await openLinkOrSay(m.get(), url, telegram ? "Telegram" : "WhatsApp");
  }));
}

base::Task<> showPartyInviteSheet(ui::Context& cx, std::shared_ptr<PartySession> session) {
  // The builder holds its own share of the session, so it doesn't depend on the caller keeping
  // one.
  auto shown = showAppSheetAny([session](ui::Context&) { return ui::make<PartyInviteSheet>(session); }, cx,
                               {.barrierColor = ui::Color::black.withOpacity(0.6), .isScrollControlled = true});
  co_await shown;
}

}  // namespace bl::party
