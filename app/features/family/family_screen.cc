// The family screen's faces, its one-at-a-time writes and the entry card.
#include "features/family/family_screen.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/edition.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/family/data/family_api.h"
#include "features/family/family_controls.h"
#include "features/family/family_doors.h"
#include "features/family/family_invite_screen.h"
#include "features/premium/data/payments_api.h"
#include "features/shell/app_refresh.h"
#include "platform/clipboard/clipboard.h"
#include "platform/share/share.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

using namespace family;

namespace {

// Returned by reference so that familyRoute can set it and resetForTest can clear it. The pointer
// is weak: remembering the route does not keep a closed screen alive, and lock() then gives null.
std::weak_ptr<ui::Route>& shownRoute() {
  static std::weak_ptr<ui::Route> route;
  return route;
}

// No date gives an empty string. The test is for presence, not for value, so 0 milliseconds is
// still formatted as a date.
std::string dateOf(std::optional<std::int64_t> ms) {
  return ms ? longDate(Moment(std::chrono::milliseconds(*ms))) : std::string();
}

// The view must hold a family; it is read without a check. A member of Abebe Kebede's family reads
// "Abebe’s family", while an owner, or a member whose owner has no usable first name, reads "Your
// family".
std::string familyTitle(const FamilyView& v) {
  const auto first = firstName(v.family->ownerName);
  if (v.role == FamilyRole::owner || !first) return tr("Your family");
  return trf("{0}’s family", {*first});
}

// Codes are compared exactly, and one not in the table gets the general line, so a new service
// code needs an entry here to have its own text. The table keeps the untranslated strings and tr
// runs on each call, so a language change is followed.
std::string problemFor(const std::string& code) {
  static const std::pair<const char*, const char*> texts[] = {
      {"no_family", "You don’t have a family plan."},
      {"family_ended", "Your family plan has ended."},
      {"no_free_seat", "Every place is taken or has an invite out."},
      {"not_found", "That has already gone."},
      {"not_in_family", "You’re not in a family."}};
  for (const auto& [c, t] : texts)
    if (code == c) return tr(t);
  return tr("Something went wrong. Please try again.");
}

// Shares a text; the desktop copies it, and says so.
void shareInvite(ui::Context& cx, const std::string& url) {
  const std::string text = tr("Join my Brisalune family: Premium on your own account.") + "\n" + url;
  // Only the copied outcome gets a message, as copying leaves nothing else to see.
  if (platform::shareText(text, tr("Brisalune family")) == platform::ShareOutcome::copied)
    showAppSnackBar(cx, tr("Link copied"), {.kind = AppSnackKind::success});
}

// Two loads started in initState fill the state: load the family view and loadSale the buying
// options. The buttons' changes to the family go through write, which runs one at a time and then
// loads again, so the faces are drawn from the service's answer and never from a guess at what a
// write did. Buying and pasting open other screens and load again on return.
class FamilyScreenState : public ui::State<FamilyScreen> {
 public:
  void initState() override {
    _pasteChanges = _paste.textChanges().listen([this] { pasteEdited(); });
    _pasteSelection = _paste.selectionChanges().listen([this] { pasteEdited(); });
    // The listener is in place before the first load starts, so a change announced during that
    // load leads to another one.
    _familyChanges = FamilyApi::changes().listen([this] { base::spawn(load()); });
    base::spawn(load());
    base::spawn(loadSale());
  }
  // The timer and the listeners call back into this object, so they have to stop before it goes.
  void dispose() override {
    _copyReset.cancel();
    _pasteChanges = {};
    _pasteSelection = {};
    _familyChanges = {};
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  // The error line goes at the first edit or cursor move after a bad paste. Testing _badPaste
  // first avoids a rebuild on every other keystroke.
  void pasteEdited() {
    if (_badPaste && mounted()) setState([&] { _badPaste = false; });
  }
  base::Task<> load();
  base::Task<> loadSale();
  base::Task<> write(std::string key, std::function<base::Task<>()> action);
  base::Task<> invite();
  base::Task<> removeMember(FamilyPerson member);
  base::Task<> leaveFamily();
  base::Task<> copy(FamilyInvite invite);
  base::Task<> buy();
  base::Task<> paste();

  ui::Ref body(ui::Context& cx);
  ui::Ref noFamily(ui::Context& cx);
  ui::Ref familyCard(ui::Context& cx);
  ui::Refs peopleRows(ui::Context& cx);
  ui::Ref inviteRow(ui::Context& cx, const FamilyInvite& invite);
  ui::Ref personRow(ui::Context& cx, const std::string& name, const std::optional<std::string>& line,
                    const std::optional<std::string>& tag, ui::Ref trailing);

  // False until a view has loaded, so nothing meant for owners can appear early.
  bool owner() const { return _view && _view->role == FamilyRole::owner; }

  // Empty until the first load succeeds. A failed reload leaves the old view here, but body looks
  // at _failed first and shows the failure instead.
  std::optional<FamilyView> _view;
  bool _failed = false;
  // Both stay false until the offer has loaded, so the buttons that lead to buying are absent
  // until then.
  bool _canBuy = false, _patreonFamily = false;
  // _busy holds the key of the running write: "invite", "leave", or the id of the member or invite
  // concerned. It blocks other writes and also tells which button shows as busy. _copied holds an
  // invite id, so at most one row reads "Copied".
  std::optional<std::string> _busy, _problem, _copied;
  bool _badPaste = false;
  std::int64_t _generation = 0;
  base::Timer _copyReset;
  ui::TextEditingController _paste;
  ui::ScrollController _scroll;
  base::Subscription _pasteChanges, _pasteSelection, _familyChanges;
  // A guard taken from this before an await tells afterwards whether the object still exists. It
  // has to be tested before mounted(), which would itself read the destroyed object.
  base::AliveFlag _alive;
};

// Only the newest load is applied.
base::Task<> FamilyScreenState::load() {
  auto alive = _alive.guard();
  // With two loads under way, the first holds 1 and the counter stands at 2, so the first one's
  // answer is dropped whenever it comes.
  const std::int64_t generation = ++_generation;
  try {
    FamilyView view = co_await FamilyApi::view();
    if (!alive || !mounted() || generation != _generation) co_return;
    setState([&] {
      _view = std::move(view);
      _failed = false;
    });
  } catch (...) {
    // An outdated failure is dropped as well; otherwise it could put the failure card over a newer
    // view.
    if (!alive || !mounted() || generation != _generation) co_return;
    setState([&] { _failed = true; });
  }
}

// A failure is swallowed on purpose of use: the family can be shown and managed without the offer,
// only the buying buttons stay away. It runs once per screen, so it needs no generation check.
base::Task<> FamilyScreenState::loadSale() {
  auto alive = _alive.guard();
  try {
    PremiumOffer offer = co_await fetchPremiumOffer();
    if (!alive || !mounted()) co_return;
    setState([&] {
      _canBuy = !offer.familyPlans.empty();
      // The Amharic edition never offers the Patreon way, whatever the service sends.
      _patreonFamily = !AppEdition::amharic && offer.patreon.family.has_value();
    });
  } catch (...) {
  }
}

// The single gate for changes: take the busy mark, run the action, turn a failure into text, load
// again, give the mark back. The action is taken by value because a coroutine lambda reads its
// captures from the closure, which must live until the action has finished.
base::Task<> FamilyScreenState::write(std::string key, std::function<base::Task<>()> action) {
  // A second write is dropped, not queued. There is no await between this test and setting the
  // mark, so two taps cannot both get through.
  if (_busy) co_return;
  auto alive = _alive.guard();
  setState([&] {
    _busy = key;
    _problem.reset();
  });
  std::optional<std::string> problem;
  try {
    co_await action();
  } catch (const ApiException& e) {
    // The exception's message is used as the service's code, such as "no_free_seat", and never
    // shown as it is.
    problem = problemFor(e.message());
  } catch (...) {
    problem = tr("Something went wrong. Please try again.");
  }
  if (!alive || !mounted()) co_return;
  // Set before the reload, so the viewer reads the reason at once. load leaves it alone, and it
  // stays until the next write starts.
  if (problem) setState([&] { _problem = problem; });
  // Loads after a failure too: a refusal such as "not_found" means that what the screen shows is
  // out of date. The busy mark is kept until this is over, so the buttons do not come back on top
  // of the old list.
  co_await load();
  if (!alive || !mounted()) co_return;
  setState([&] { _busy.reset(); });
}

base::Task<> FamilyScreenState::invite() {
  auto alive = _alive.guard();
  std::function<base::Task<>()> action = [this, alive]() -> base::Task<> {
    std::optional<FamilyInvite> made = co_await FamilyApi::createInvite();
    // The link is shared only if one was made and the screen is still there, since sharing needs
    // its context. If the screen closed meanwhile, the invite exists all the same and is listed at
    // the next load.
    if (made && alive && mounted()) shareInvite(context(), made->url);
  };
  auto writing = write("invite", std::move(action));
  co_await writing;
}

// The member is taken by value, because a reload may replace the list it came from while the
// question is open.
base::Task<> FamilyScreenState::removeMember(FamilyPerson member) {
  if (_busy) co_return;
  auto alive = _alive.guard();
  // A missing name and an empty one are treated alike, and the title then reads "Remove this
  // person?".
  const std::string who = member.name.value_or("");
  const std::string title = trf("Remove {0}?", {who.empty() ? tr("this person") : who});
  auto asking = confirmDestructive(context(), title, tr("Their Premium from your family stops now."), tr("Remove"));
  const bool yes = co_await asking;
  if (!yes || !alive || !mounted()) co_return;
  const std::string id = member.userId;
  std::function<base::Task<>()> action = [id]() -> base::Task<> { co_await FamilyApi::remove(id); };
  // A write may have started while the question was open; write tests the busy mark again and then
  // drops this one. The member's id is the key, so only that row's button shows as busy.
  auto writing = write(id, std::move(action));
  co_await writing;
}

// Title and text are worked out before the question is asked, so a reload behind the dialog cannot
// change them or take the family away under this code.
base::Task<> FamilyScreenState::leaveFamily() {
  if (_busy || !_view || !_view->family) co_return;
  auto alive = _alive.guard();
  const auto first = firstName(_view->family->ownerName);
  const std::string title = first ? trf("Leave {0}’s family?", {*first}) : tr("Leave this family?");
  // The 30-day wait is announced only for an active family; leaving one that has ended costs
  // neither Premium nor time.
  const std::string text = _view->family->active ? tr("Your Premium from this family stops now, and you can’t join "
                                                      "another family for 30 days.")
                                                 : tr("You can join another family straight away.");
  auto asking = confirmDestructive(context(), title, text, tr("Leave"));
  const bool yes = co_await asking;
  if (!yes || !alive || !mounted()) co_return;
  std::function<base::Task<>()> action = []() -> base::Task<> {
    co_await FamilyApi::leave();
    // Reached only if leaving succeeded, as a failure throws past it. The refresh is spawned so
    // that the button does not stay busy for it, and it can go on after the screen closes.
    base::spawn(PremiumStatus::instance().refresh());
  };
  auto writing = write("leave", std::move(action));
  co_await writing;
}

base::Task<> FamilyScreenState::copy(FamilyInvite invite) {
  // If the clipboard refuses the text, the chip keeps reading "Copy" rather than claiming success.
  if (!platform::clipboard().setText(invite.url)) co_return;
  if (!mounted()) co_return;
  // Copying a second link moves the mark: the first row goes back to "Copy" at once.
  setState([&] { _copied = invite.id; });
  _copyReset = base::Timer::once(1800, [this] {
    if (mounted()) setState([&] { _copied.reset(); });
  });
}

base::Task<> FamilyScreenState::buy() {
  auto alive = _alive.guard();
  co_await FamilyDoors::openPremium(context(), true);
  // A purchase may have started or extended the family, and nothing is handed back here to tell,
  // so the view is loaded again in any case.
  if (alive && mounted()) co_await load();
}

// A full link and a bare code are both accepted, as normaliseInviteCode brings them to one form.
// Without a valid code the viewer stays here with the error line and no screen opens.
base::Task<> FamilyScreenState::paste() {
  auto alive = _alive.guard();
  const auto code = normaliseInviteCode(_paste.text());
  if (!code) {
    setState([&] { _badPaste = true; });
    co_return;
  }
  co_await openFamilyInvite(context(), *code);
  // The viewer may have joined a family on the invitation screen, which would make this face the
  // wrong one.
  if (alive && mounted()) co_await load();
}

ui::Ref FamilyScreenState::noFamily(ui::Context& cx) {
  const auto refusal = _view->buyRefusal;
  // Without a refusal either way of buying will do. The patreon refusal leaves only the Patreon
  // way, and any other refusal closes both: with _canBuy true and _patreonFamily false, a patreon
  // refusal hides the button.
  const bool canStart = !refusal ? _canBuy || _patreonFamily
                                 : refusal == FamilyBuyRefusal::patreon ? _patreonFamily : false;
  ui::Refs rows;
  if (canStart)
    rows.push_back(FamilyButton({.label = tr("Start a family plan"),
                                 .onTap = [this] { base::spawn(buy()); },
                                 .kind = ButtonKind::filled,
                                 .fullWidth = true,
                                 .key = "family-start"}));
  rows.push_back(Note(tr("Got an invite? Open the link, or paste it here.")));
  rows.push_back(FamilyField({.controller = &_paste,
                              .hint = tr("Invite link or code"),
                              .onSubmit = [this] { base::spawn(paste()); },
                              .key = "family-paste"}));
  const bool any = !trimText(_paste.text()).empty();
  rows.push_back(FamilyButton({.label = tr("Open"),
                               .onTap = any ? std::function<void()>([this] { base::spawn(paste()); }) : nullptr,
                               .kind = ButtonKind::filled,
                               .fullWidth = true,
                               .key = "family-open"}));
  if (_badPaste) rows.push_back(ErrorLine(tr("That doesn’t look like an invite link.")));
  (void)cx;
  return FamilyCard({.title = tr("You’re not in a family"),
                     .subtitle = tr("A family plan gives Premium to five accounts."),
                     .icon = &icons::people,
                     .children = std::move(rows)});
}

// Shared by the owner's row and the members' rows. The second line, the tag and the trailing
// control are each left out when absent, so callers pass nothing instead of an empty text.
ui::Ref FamilyScreenState::personRow(ui::Context& cx, const std::string& name, const std::optional<std::string>& line,
                                     const std::optional<std::string>& tag, ui::Ref trailing) {
  const AppColors& p = c(cx);
  const std::string letter = name.empty() ? "?" : upperText(name.substr(0, 1));
  ui::Refs texts = {ui::Text(name, {.style = AppTypography::body(14, {.color = p.text, .weight = 600}),
                                    .maxLines = 1,
                                    .overflow = ui::TextOverflow::ellipsis})};
  if (line) texts.push_back(ui::Text(*line, {.style = AppTypography::body(12, {.color = p.mutedText}), .maxLines = 1,
                                              .overflow = ui::TextOverflow::ellipsis}));
  if (tag) texts.push_back(ui::Text(*tag, {.style = AppTypography::body(11.5, {.color = p.ring, .weight = 600})}));
  // The letter only decorates the name beside it, so it is kept from screen readers.
  ui::Refs row = {ui::Box({.width = 36,
                           .height = 36,
                           .decoration = {.color = p.secondary, .shape = ui::Shape::circle},
                           .alignment = ui::Alignment::center},
                          ui::ExcludeSemantics(ui::Text(letter, {.style = AppTypography::head(14, {.color = p.text})}))),
                  ui::Gap(12),
                  ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts)))};
  if (trailing) row.push_back(trailing);
  return ui::Row(std::move(row));
}

ui::Ref FamilyScreenState::inviteRow(ui::Context& cx, const FamilyInvite& invite) {
  const AppColors& p = c(cx);
  // An unset _copied equals no id, so no row is marked before the first copy.
  const bool copied = _copied == invite.id;
  // The handlers hold copies of the invite or its id, because the reference points into _view,
  // which the next load replaces. Only Cancel is blocked by a running write; copying and sharing
  // change nothing at the service.
  ui::Refs chips = {
      Chip({.label = copied ? tr("Copied") : tr("Copy"),
            .onTap = [this, invite] { base::spawn(copy(invite)); },
            .icon = copied ? &AppIcons::check : &icons::copy,
            .key = "invite-copy-" + invite.id}),
      Chip({.label = tr("Share"),
            .onTap = [this, invite] { shareInvite(context(), invite.url); },
            .icon = &icons::share,
            .key = "invite-share-" + invite.id}),
      Chip({.label = tr("Cancel"),
            .onTap = _busy ? nullptr
                           : std::function<void()>([this, id = invite.id] {
                               // The id is copied once more into the inner lambda, since the
                               // action goes on after the tap handler has returned.
                               base::spawn(write(id, [id]() -> base::Task<> { co_await FamilyApi::revokeInvite(id); }));
                             }),
            .busy = _busy == invite.id,
            .key = "invite-cancel-" + invite.id})};
  // An invite without an end date gets no line, rather than "Expires" with nothing after it.
  if (invite.expiresAt)
    chips.push_back(ui::Padding({.vertical = 8}, ui::Text(trf("Expires {0}", {dateOf(invite.expiresAt)}),
                                                          {.style = AppTypography::body(12, {.color = p.mutedText})})));
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                    {ui::Semantics({.label = invite.url}, ui::SelectableText(invite.url, AppTypography::body(12.5, {.color = p.text}))),
                     ui::Gap(8),
                     ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips))});
}

// Needs a loaded view with a family. The owner comes first and is not among the members, so each
// person appears once.
ui::Refs FamilyScreenState::peopleRows(ui::Context& cx) {
  const Family& f = *_view->family;
  ui::Refs rows;
  if (owner()) {
    const auto& user = AuthService::instance().user();
    // An owner's own row takes the name from the signed-in account, not from the family's
    // ownerName, and falls back to "You" if the account is missing or has no name.
    const std::string me = user && !user->name.empty() ? user->name : tr("You");
    rows.push_back(personRow(cx, me, std::nullopt, tr("You · Owner"), nullptr));
  } else {
    rows.push_back(personRow(cx, f.ownerName.value_or(tr("Owner")), std::nullopt, tr("Owner"), nullptr));
  }
  for (const FamilyPerson& m : f.members) {
    std::optional<std::string> line;
    if (m.email && m.joinedAt) line = trf("{0} · Joined {1}", {*m.email, dateOf(m.joinedAt)});
    else if (m.joinedAt) line = trf("Joined {0}", {dateOf(m.joinedAt)});
    else if (m.email) line = *m.email;
    // Stays null for a member, and personRow then adds no control.
    ui::Ref remove;
    if (owner())
      remove = Chip({.label = tr("Remove"),
                     .onTap = _busy ? nullptr : std::function<void()>([this, m] { base::spawn(removeMember(m)); }),
                     .kind = ButtonKind::danger,
                     .busy = _busy == m.userId,
                     .key = "member-remove-" + m.userId});
    // An owner already has the "You · Owner" row, so the flag is heeded only in a member's view.
    const bool mine = !owner() && m.you;
    rows.push_back(personRow(cx, m.name.value_or(tr("Member")), line, mine ? std::optional(tr("You")) : std::nullopt,
                             remove));
  }
  return rows;
}

// Needs a loaded view with a family. The rows run from the state of the plan through the people
// and the links to the actions, with the last problem at the bottom near the buttons that caused
// it.
ui::Ref FamilyScreenState::familyCard(ui::Context& cx) {
  const Family& f = *_view->family;
  // The member list leaves out the owner: two members make "3 of 5 people".
  const std::int64_t people = std::int64_t(f.members.size()) + 1;
  std::string subtitle;
  // A running Patreon family renews there, so its line names no end date; the other two cases do.
  if (f.active && f.patreon)
    subtitle = owner() ? trf("Renews on Patreon · {0} of {1} people", {people, f.seats})
                       : trf("Premium is on · {0} of {1} people", {people, f.seats});
  else if (f.active)
    subtitle = trf("Premium until {0} · {1} of {2} people", {dateOf(f.expiresAt), people, f.seats});
  else
    subtitle = trf("Ended {0} · {1} of {2} people", {dateOf(f.expiresAt), people, f.seats});
  // Adding time and renewing exclude each other through f.active. A running Patreon family gets no
  // "Add time", while an ended one can be renewed either way.
  const bool addTime = owner() && f.active && !f.patreon && _canBuy;
  const bool renew = owner() && !f.active && (_canBuy || _patreonFamily);
  ui::Refs rows;
  if (!f.active) {
    rows.push_back(Note(owner() ? tr("Renew to switch Premium back on for everyone in your family.")
                                : tr("Premium from this family is off until it’s renewed.")));
    if (renew)
      rows.push_back(FamilyButton({.label = tr("Renew"),
                                   .onTap = [this] { base::spawn(buy()); },
                                   .kind = ButtonKind::filled,
                                   .fullWidth = true,
                                   .key = "family-renew"}));
  }
  for (ui::Ref& row : peopleRows(cx)) rows.push_back(std::move(row));
  // Links that are out are listed even when the family has ended, so the owner can still cancel
  // them.
  if (owner() && !f.invites.empty()) {
    rows.push_back(ui::Semantics({.role = ui::SemanticsRole::heading},
                                 ui::Text(tr("Invite links"),
                                          {.style = AppTypography::head(14, {.color = c(cx).text, .weight = 700})})));
    for (const FamilyInvite& invite : f.invites) rows.push_back(inviteRow(cx, invite));
  }
  // Inviting needs a running plan and a free seat. When the last seat goes, the button and its
  // note disappear together.
  if (owner() && f.active && f.freeSeats() > 0) {
    rows.push_back(FamilyButton({.label = tr("Invite someone"),
                                 .onTap = _busy ? nullptr : std::function<void()>([this] { base::spawn(invite()); }),
                                 .kind = ButtonKind::filled,
                                 .fullWidth = true,
                                 .busy = _busy == "invite",
                                 .icon = &AppIcons::plus,
                                 .key = "family-invite"}));
    rows.push_back(Note(tr("Each link works once and lasts 7 days. People join with their own account.")));
  }
  // Offered in an ended family too, as a member may want to leave it to join another.
  if (!owner())
    rows.push_back(FamilyButton({.label = tr("Leave family"),
                                 .onTap = _busy ? nullptr : std::function<void()>([this] { base::spawn(leaveFamily()); }),
                                 .kind = ButtonKind::danger,
                                 .fullWidth = true,
                                 .busy = _busy == "leave",
                                 .key = "family-leave"}));
  if (_problem)
    rows.push_back(ui::Row({AppIcon(icons::warning, {.size = 16, .color = c(cx).danger}), ui::Gap(8),
                            ui::Expanded(ErrorLine(*_problem))}));
  ui::Ref trailing;
  if (addTime)
    trailing = FamilyButton({.label = tr("Add time"), .onTap = [this] { base::spawn(buy()); }, .key = "family-add-time"});
  return FamilyCard({.title = familyTitle(*_view),
                     .subtitle = subtitle,
                     .icon = &icons::people,
                     .accent = f.active,
                     .trailing = trailing,
                     .children = std::move(rows)});
}

// The order of the tests matters: a failure comes before everything, so a failed reload hides an
// earlier view, and no view at all means that the first load is still running.
ui::Ref FamilyScreenState::body(ui::Context& cx) {
  if (_failed)
    return FamilyCard({.title = tr("Couldn’t load your family."),
                       .children = {FamilyButton({.label = tr("Try again"),
                                                  .onTap =
                                                      [this] {
                                                        // Both are cleared so that the spinner shows while
                                                        // the new load runs; with _failed alone, an older
                                                        // view would come back for a moment.
                                                        setState([&] {
                                                          _failed = false;
                                                          _view.reset();
                                                        });
                                                        base::spawn(load());
                                                      },
                                                  .icon = &AppIcons::refresh,
                                                  .key = "family-retry"})}});
  if (!_view) return Spinner();
  if (!_view->family) return noFamily(cx);
  return familyCard(cx);
}

ui::Ref FamilyScreenState::build(ui::Context& cx) {
  ui::Ref list = ui::ScrollView({.controller = &_scroll, .padding = {16, 8, 16, 32}}, body(cx));
  // The refresh gets the load's own task instead of a spawned one, so it can tell when the load is
  // over. load catches its failures, so none comes out here.
  ui::Ref refresh = ui::make<AppRefresh>(AppRefreshOptions{.onRefresh = [this] { return load(); }, .child = list});
  return FamilyPage(tr("Family"), 560, refresh);
}

// The entry card.
class FamilyEntryCardState : public ui::State<FamilyEntryCard> {
 public:
  void initState() override {
    // The card follows changes made elsewhere, such as a join from an invitation, without being
    // opened.
    _changes = FamilyApi::changes().listen([this] { base::spawn(load()); });
    base::spawn(load());
  }
  void dispose() override { _changes = {}; }
  ui::Ref build(ui::Context& cx) override;

 private:
  // As on the screen, only the newest answer counts, but a failure is silent here: the card keeps
  // its last view, or stays out of sight if it never had one.
  base::Task<> load() {
    auto alive = _alive.guard();
    const std::int64_t generation = ++_generation;
    try {
      FamilyView view = co_await FamilyApi::view();
      if (!alive || !mounted() || generation != _generation) co_return;
      setState([&] { _view = std::move(view); });
    } catch (...) {
    }
  }
  base::Task<> open() {
    auto alive = _alive.guard();
    co_await openFamily(context());
    // The family may have changed while its screen was open, for example by leaving it, and the
    // card then has to go.
    if (alive && mounted()) co_await load();
  }

  std::optional<FamilyView> _view;
  std::int64_t _generation = 0;
  base::Subscription _changes;
  base::AliveFlag _alive;
};

ui::Ref FamilyEntryCardState::build(ui::Context& cx) {
  // Takes no room while loading, after a failed first load and for a viewer without a family, so
  // the list around it shows neither a spinner nor an error.
  if (!_view || !_view->family) return ui::Sized({.width = 0, .height = 0});
  const AppColors& p = c(cx);
  const Family& f = *_view->family;
  const bool owner = _view->role == FamilyRole::owner;
  const std::int64_t people = std::int64_t(f.members.size()) + 1;
  std::string subtitle;
  // An active family without an end date reads "active" here, so the date is never blank. Two
  // members and an end give "3 of 5 people · until 5 March 2027".
  if (f.active && f.patreon)
    subtitle = owner ? trf("{0} of {1} people · renews on Patreon", {people, f.seats})
                     : trf("{0} of {1} people · active", {people, f.seats});
  else if (f.active && f.expiresAt)
    subtitle = trf("{0} of {1} people · until {2}", {people, f.seats, dateOf(f.expiresAt)});
  else if (f.active)
    subtitle = trf("{0} of {1} people · active", {people, f.seats});
  else
    subtitle = trf("{0} of {1} people · ended", {people, f.seats});
  // An ended family turns the icon and its background grey; the text colours stay the same.
  const ui::Color tint = f.active ? p.ring : p.mutedText;
  const std::string title = familyTitle(*_view);
  ui::Ref face = ui::Box(
      {.padding = ui::Insets::all(14),
       .decoration = {.color = p.card, .radius = 16, .border = ui::Border::all(p.line, 1)}},
      ui::Row({ui::Box({.width = 40,
                        .height = 40,
                        .decoration = {.color = tint.withOpacity(0.14), .radius = 12},
                        .alignment = ui::Alignment::center},
                       AppIcon(icons::people, {.size = 20, .color = tint})),
               ui::Gap(12),
               ui::Expanded(ui::Column(
                   {.crossAxis = ui::CrossAxisAlignment::start},
                   {ui::Text(title, {.style = AppTypography::head(15, {.color = p.text, .weight = 700})}),
                    ui::Text(subtitle, {.style = AppTypography::body(12.5, {.color = p.mutedText})})})),
               AppIcon(AppIcons::chevronRight, {.size = 18, .color = p.mutedText})}));
  // The whole card is one button, so its label joins both texts: "Abebe’s family. 3 of 5 people ·
  // until 5 March 2027".
  return Tactile({.onTap = [this] { base::spawn(open()); }, .semanticLabel = title + ". " + subtitle}, face,
                 ui::Key("family-entry"));
}

}  // namespace

std::unique_ptr<ui::StateBase> FamilyScreen::createState() const { return std::make_unique<FamilyScreenState>(); }
std::unique_ptr<ui::StateBase> FamilyEntryCard::createState() const {
  return std::make_unique<FamilyEntryCardState>();
}

namespace family {

// Making the route also records it, so a family screen that was not opened through openFamily is
// found by it later. Only the newest route is remembered.
std::shared_ptr<ui::Route> familyRoute() {
  auto route = ui::pageRoute({.settings = {.name = "/family", .title = "Family"},
                              .builder = [](ui::Context&) { return ui::make<FamilyScreen>(); }});
  shownRoute() = route;
  return route;
}

void resetForTest() { shownRoute().reset(); }

}  // namespace family

// Keeps to one family screen: an open one is brought back instead of stacking a second. In that
// case the task completes at once, otherwise when the pushed screen closes, so a caller that loads
// afterwards may do so while the screen is still open.
base::Task<> openFamily(ui::Context& cx) {
  ui::NavigatorState& nav = ui::Navigator::rootOf(cx);
  // The pointer alone is not enough, as something else may still hold a route that has left the
  // stack; isActive rules that out.
  if (auto shown = shownRoute().lock(); shown && shown->isActive()) {
    const ui::Route* target = shown.get();
    // Compares by address, since a name could match another route. The shared pointer above keeps
    // the target alive while the screens over it are popped.
    nav.popUntil([target](const ui::Route& r) { return &r == target; });
    co_return;
  }
  auto pushed = nav.push(family::familyRoute());
  co_await pushed;
}

}  // namespace bl
