// The invitation screen's lookup, join and faces.
#include "features/family/family_invite_screen.h"

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/family/data/family_api.h"
#include "features/family/family_controls.h"
#include "features/family/family_doors.h"
#include "features/family/family_screen.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

using namespace family;

namespace {

// What the last lookup came to. Missing means a 404 or no code at all, busy means a 429, error is
// any other failure or an empty answer, and invite means there is an answer to show.
enum class Face { loading, missing, busy, error, invite };

std::string dateOf(std::int64_t ms) { return longDate(Moment(std::chrono::milliseconds(ms))); }

// None when signed out, so signing in, signing out and switching accounts all show up as a change
// of this value.
std::optional<std::string> viewerId() {
  const auto& user = AuthService::instance().user();
  return user ? std::optional(user->id) : std::nullopt;
}

class FamilyInviteScreenState : public ui::State<FamilyInviteScreen> {
 public:
  void initState() override {
    // Set before listening, so the first notice is compared with the account the screen opened
    // with.
    _seen = viewerId();
    _auth = AuthService::instance().listen([this] { accountChanged(); });
    // Without a code there is nothing to ask the service, so the screen goes straight to the
    // missing face. Other callers of lookup rely on this check or make their own, because lookup
    // reads the code unchecked.
    if (!view().code) _face = Face::missing;
    else base::spawn(lookup());
  }
  // The listener captures this, so the subscription must not outlast the screen.
  void dispose() override { _auth = {}; }
  ui::Ref build(ui::Context& cx) override;

 private:
  void accountChanged();
  base::Task<> lookup();
  base::Task<> join();
  base::Task<> signIn();
  void toFamily();

  ui::Ref ownerFace(ui::Context& cx);
  ui::Refs inviteRows(ui::Context& cx);
  ui::Ref heading(ui::Context& cx, const std::string& text);

  Face _face = Face::loading;
  std::optional<FamilyInviteLookup> _lookup;
  // True from the press until join has finished, including the sign-in or the second lookup it may
  // wait for. It blocks a second join and spins the button.
  bool _joining = false;
  // A failed join's message, kept for when the invite itself shows no refusal.
  std::optional<std::string> _problem;
  bool _joined = false;
  std::optional<std::int64_t> _until;
  bool _renews = false;
  // The account id the shown answer was asked for; accountChanged compares against it.
  std::optional<std::string> _seen;
  // Only the newest lookup's answer is applied.
  std::int64_t _generation = 0;
  base::Subscription _auth;
  ui::ScrollController _scroll;
  // Coroutines here take a guard from this before they wait and test it before they touch any
  // member, since the screen may be gone by the time they resume.
  base::AliveFlag _alive;
};

// Asks again when the viewer becomes someone else, because the answer's viewer part (already a
// member, may join, refusal) depends on the account.
void FamilyInviteScreenState::accountChanged() {
  if (!mounted()) return;
  const auto id = viewerId();
  // A notice that leaves the id the same, such as a change to other account details, starts no
  // lookup.
  if (id == _seen) return;
  _seen = id;
  setState([&] {
    _problem.reset();
    // Only a shown invite turns into a spinner; the other faces stay up until the new answer
    // replaces them. The old lookup is kept, so the owner's name does not flicker away meanwhile.
    if (_face == Face::invite) _face = Face::loading;
  });
  if (view().code) base::spawn(lookup());
}

// Fetches the invite and sets the face from the result. It does not switch to loading itself:
// callers that want the spinner set that face first, and join leaves the invite showing while it
// refreshes.
base::Task<> FamilyInviteScreenState::lookup() {
  auto alive = _alive.guard();
  // Each call takes a new number. If call 1 is still waiting when an account change starts call 2,
  // call 1 finds 2 in the field on its return and drops its answer, whichever arrives first.
  const std::int64_t generation = ++_generation;
  // Starting from error covers the failures that are not an ApiException, whose handler below is
  // empty.
  Face face = Face::error;
  std::optional<FamilyInviteLookup> answer;
  try {
    answer = co_await FamilyApi::lookup(*view().code);
    face = answer ? Face::invite : Face::error;
  } catch (const ApiException& e) {
    face = e.status() == 404 ? Face::missing : e.status() == 429 ? Face::busy : Face::error;
  } catch (...) {
  }
  // The alive test must come first: if the screen is gone, the mounted and generation checks would
  // read a destroyed object.
  if (!alive || !mounted() || generation != _generation) co_return;
  setState([&] {
    _face = face;
    // After a failure the earlier answer is kept, and only the face changes.
    if (answer) _lookup = std::move(answer);
  });
}

// Sends the join and sorts the outcome into four cases: accepted, not signed in (401), refused for
// a reason, and failed with no usable answer.
base::Task<> FamilyInviteScreenState::join() {
  if (!view().code || _joining) co_return;
  auto alive = _alive.guard();
  setState([&] {
    _joining = true;
    _problem.reset();
  });
  std::optional<FamilyJoin> joined;
  // The exception is copied out because C++ does not allow co_await inside a catch handler, and
  // two of the cases below have to wait.
  std::optional<ApiException> refused;
  try {
    joined = co_await FamilyApi::join(*view().code);
  } catch (const ApiException& e) {
    refused = e;
  } catch (...) {
  }
  if (joined) {
    // Started before the alive check: the join counts even if the viewer has left the screen, and
    // the rest of the app needs the new Premium state.
    base::spawn(PremiumStatus::instance().refresh());
    if (!alive || !mounted()) co_return;
    setState([&] {
      _joined = true;
      // Without an end from the answer or the lookup the confirmation names no date.
      _until = joined->until ? joined->until : _lookup ? _lookup->familyExpiresAt : std::nullopt;
      _renews = joined->renews;
    });
  } else if (refused && refused->status() == 401) {
    if (!alive || !mounted()) co_return;
    // The join is not sent again after signing in. The account listener refreshes the invite, and
    // the viewer presses Join once more.
    co_await signIn();
  } else if (refused) {
    if (!alive || !mounted()) co_return;
    const std::string text = familyRefusalText(refused->message());
    // A refusal often means the invite has changed since it was shown, so it is looked up again.
    // The message is worked out beforehand but held back until the new answer is known.
    co_await lookup();
    if (!alive || !mounted()) co_return;
    // If the fresh answer carries a refusal of its own, the card shows that in place of the
    // button, with a date where there is one. Adding the message as well would say the same thing
    // twice.
    const bool shown = _lookup && _lookup->viewer && _lookup->viewer->refusal;
    if (!shown) setState([&] { _problem = text; });
  } else if (alive && mounted()) {
    setState([&] { _problem = tr("Something went wrong. Please try again."); });
  }
  // Reached by all the cases that did not return early; those returns happen when the screen is
  // gone and has no button left to release.
  if (alive && mounted()) setState([&] { _joining = false; });
}

// Completes when the login screen closes, whether or not anyone signed in. It starts no lookup,
// since accountChanged does that when the account really changes.
base::Task<> FamilyInviteScreenState::signIn() {
  auto route = ui::pageRoute({.settings = {.name = "/login"},
                              .builder = [](ui::Context&) { return ui::make<LoginScreen>(); }});
  auto shown = ui::Navigator::of(context()).push(route);
  co_await shown;
}

void FamilyInviteScreenState::toFamily() {
  // Replaces this screen, so going back from the family screen does not return to an invite that
  // has been dealt with.
  base::spawn(ui::Navigator::of(context()).stack().pushReplacement(family::familyRoute()));
}

ui::Ref FamilyInviteScreenState::heading(ui::Context& cx, const std::string& text) {
  return ui::Semantics({.role = ui::SemanticsRole::heading},
                       ui::Text(text, {.style = AppTypography::head(22, {.color = c(cx).text, .weight = 700}),
                                       .align = ui::TextAlign::center}));
}

ui::Ref FamilyInviteScreenState::ownerFace(ui::Context& cx) {
  const AppColors& p = c(cx);
  // Without a usable first name, or before the lookup has answered, the circle shows the people
  // icon in place of an initial.
  const auto first = _lookup ? firstName(_lookup->ownerName) : std::nullopt;
  ui::Ref inner = first ? ui::Text(upperText(first->substr(0, 1)),
                                   {.style = AppTypography::head(30, {.color = p.ring, .weight = 700})})
                        : AppIcon(family::icons::people,
                                  {.size = 34, .color = p.ring});
  // Left out of the semantics tree as decoration; the heading already says whose family it is.
  return ui::Center(ui::ExcludeSemantics(ui::Box({.width = 80,
                                                  .height = 80,
                                                  .decoration = {.color = p.ring.withOpacity(0.15),
                                                                 .shape = ui::Shape::circle},
                                                  .alignment = ui::Alignment::center},
                                                 inner)));
}

// Builds the rows for both the loading and the invite face. The order of the checks decides what
// the viewer sees: a finished join comes first, then membership, the invite's state, the plan's
// state, signing in, and last the join card.
ui::Refs FamilyInviteScreenState::inviteRows(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs rows = {ownerFace(cx), ui::Gap(18)};
  auto full = [](std::string label, std::function<void()> tap, ButtonKind kind, std::string key) {
    return FamilyButton({.label = std::move(label),
                         .onTap = std::move(tap),
                         .kind = kind,
                         .fullWidth = true,
                         .key = std::move(key)});
  };
  // Checked before the lookup, which still describes the invite as it was before the join.
  if (_joined) {
    rows.push_back(heading(cx, tr("You’re in!")));
    rows.push_back(ui::Gap(8));
    // No date is named when the plan renews, even if one is known, because Premium won't stop on
    // that day.
    const std::string line = _renews || !_until ? tr("Premium is on.") : trf("Premium is on until {0}.", {dateOf(*_until)});
    rows.push_back(ui::Text(line, {.style = AppTypography::prose(p.mutedText, 14), .align = ui::TextAlign::center}));
    rows.push_back(ui::Gap(20));
    // Closes everything above the first route, so the viewer lands on the app's starting screen.
    rows.push_back(full(tr("Start watching"),
                        [this] { ui::Navigator::of(context()).popUntil([](const ui::Route& r) { return r.isFirst(); }); },
                        ButtonKind::filled, "invite-start"));
    rows.push_back(ui::Gap(10));
    rows.push_back(full(tr("See your family"), [this] { toFamily(); }, ButtonKind::plain, "invite-see-family"));
    return rows;
  }
  const auto first = _lookup ? firstName(_lookup->ownerName) : std::nullopt;
  rows.push_back(heading(cx, first ? trf("Join {0}’s family", {*first}) : tr("Join a Brisalune family")));
  rows.push_back(ui::Gap(8));
  rows.push_back(ui::Text(tr("Premium on your own account: every movie and series, full-speed downloads, no ads."),
                          {.style = AppTypography::prose(p.mutedText, 14), .align = ui::TextAlign::center}));
  if (_lookup) {
    const FamilyInviteLookup& l = *_lookup;
    // The owner is not among the members, so 2 members and 5 seats read as "3 of 5 people".
    const std::int64_t people = l.members + 1;
    // The end date appears only for a running plan that won't renew; an ended plan gets its own
    // notice further down.
    const std::string size = l.familyActive && l.familyExpiresAt && !l.familyRenews
                                 ? trf("{0} of {1} people · until {2}", {people, l.seats, dateOf(*l.familyExpiresAt)})
                                 : trf("{0} of {1} people", {people, l.seats});
    rows.push_back(ui::Gap(6));
    rows.push_back(ui::Text(size, {.style = AppTypography::body(12.5, {.color = p.mutedText}),
                                   .align = ui::TextAlign::center}));
  }
  rows.push_back(ui::Gap(20));
  auto getPremium = [this] { base::spawn(FamilyDoors::openPremium(context(), false)); };
  // The second test also guards the branches below, which all read the lookup without checking it.
  if (_face == Face::loading || !_lookup) {
    rows.push_back(Spinner());
  } else if (_lookup->viewer && _lookup->viewer->alreadyMember) {
    rows.push_back(Note(tr("You’re already in this family."), false));
    rows.push_back(ui::Gap(10));
    rows.push_back(full(tr("See your family"), [this] { toFamily(); }, ButtonKind::plain, "invite-see-family"));
  } else if (_lookup->status != "open") {
    // The status becomes a refusal code by its prefix: "used" gives "invite_used", which has a
    // text of its own. An unknown status ends in the general message.
    rows.push_back(ProblemBox(familyRefusalText("invite_" + _lookup->status)));
    rows.push_back(ui::Gap(10));
    rows.push_back(full(tr("Get Premium"), getPremium, ButtonKind::plain, "invite-get-premium"));
  } else if (!_lookup->familyActive) {
    rows.push_back(ProblemBox(tr("This family plan has ended.")));
    rows.push_back(ui::Gap(10));
    rows.push_back(full(tr("Get Premium"), getPremium, ButtonKind::plain, "invite-get-premium"));
  } else if (!AuthService::instance().user()) {
    rows.push_back(FamilyCard(
        {.title = tr("Sign in to join"),
         .subtitle = tr("New to Brisalune? Choose Continue with Google on the next screen. You come straight back here."),
         .children = {full(tr("Sign in"), [this] { base::spawn(signIn()); }, ButtonKind::filled, "invite-sign-in")}}));
  } else {
    const auto& user = AuthService::instance().user();
    // Shows which account will join, by e-mail where there is one and otherwise by name.
    const std::string who = user->email && !user->email->empty() ? *user->email : user->name;
    const auto& viewer = _lookup->viewer;
    ui::Refs inside;
    // The button is withheld only when the answer both denies joining and gives a reason. With no
    // viewer part, or a denial without a reason, the viewer can still try and the service decides.
    if (!viewer || viewer->canJoin || !viewer->refusal) {
      inside.push_back(FamilyButton({.label = tr("Join the family"),
                                     .onTap = [this] { base::spawn(join()); },
                                     .kind = ButtonKind::filled,
                                     .fullWidth = true,
                                     .busy = _joining,
                                     .key = "invite-join"}));
    } else {
      inside.push_back(Note(familyRefusalText(viewer->refusal, viewer->waitUntil), false));
      // These two refusals concern a family the viewer already has, so the way there is offered as
      // well.
      if (viewer->refusal == "in_other_family" || viewer->refusal == "owns_family")
        inside.push_back(full(tr("Open my family"), [this] { toFamily(); }, ButtonKind::plain, "invite-open-family"));
    }
    if (_problem) inside.push_back(ErrorLine(*_problem, true));
    rows.push_back(FamilyCard({.title = tr("Joining as"), .subtitle = who, .children = std::move(inside)}));
  }
  return rows;
}

ui::Ref FamilyInviteScreenState::build(ui::Context& cx) {
  ui::Refs rows;
  // Missing and busy offer no button, since trying again at once would not help; error offers a
  // retry.
  switch (_face) {
    case Face::missing:
      rows = {heading(cx, tr("We can’t find this invite")), ui::Gap(8),
              ui::Text(tr("The link may be cut short. Ask for it again."),
                       {.style = AppTypography::prose(c(cx).mutedText, 14), .align = ui::TextAlign::center})};
      break;
    case Face::busy:
      rows = {heading(cx, tr("Too many tries")), ui::Gap(8),
              ui::Text(tr("Please wait an hour, then open the link again."),
                       {.style = AppTypography::prose(c(cx).mutedText, 14), .align = ui::TextAlign::center})};
      break;
    case Face::error:
      rows = {heading(cx, tr("We couldn’t open this invite")), ui::Gap(16),
              FamilyButton({.label = tr("Try again"),
                            .onTap =
                                [this] {
                                  // Set here because lookup leaves the face alone until it has an
                                  // answer; without it the press would seem to do nothing.
                                  setState([&] { _face = Face::loading; });
                                  base::spawn(lookup());
                                },
                            .fullWidth = true,
                            .icon = &AppIcons::refresh,
                            .key = "invite-retry"})};
      break;
    case Face::loading:
    case Face::invite:
      rows = inviteRows(cx);
      break;
  }
  // The code stays visible under every face, so it can be compared with the one that was sent.
  if (view().code) {
    rows.push_back(ui::Gap(24));
    rows.push_back(ui::Text(formatInviteCode(*view().code),
                            {.style = AppTypography::body(11.5, {.color = c(cx).mutedText, .letterSpacing = 1.5}),
                             .align = ui::TextAlign::center}));
  }
  ui::Ref column = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
  return FamilyPage(tr("Family invite"), 448,
                    ui::ScrollView({.controller = &_scroll, .padding = {20, 24, 20, 32}}, column));
}

}  // namespace

std::unique_ptr<ui::StateBase> FamilyInviteScreen::createState() const {
  return std::make_unique<FamilyInviteScreenState>();
}

// Turns a refusal code into a sentence for the viewer. A missing or unknown code matches nothing
// and gets the general message, so a new code from the service still shows something readable.
std::string familyRefusalText(const std::optional<std::string>& code, std::optional<std::int64_t> until) {
  static const std::pair<const char*, const char*> texts[] = {
      {"invite_used", "This invite has been used. Ask for a new one."},
      {"invite_expired", "This invite has expired. Ask for a new one."},
      {"invite_revoked", "This invite was cancelled."},
      {"own_family", "This is an invite to your own family. Send it to someone else."},
      {"family_ended", "This family plan has ended."},
      {"family_full", "This family is full."},
      {"too_many_joins", "This family has taken in a lot of new people this month. Try again in a few weeks."},
      {"in_other_family", "You’re already in another family. Leave it first."},
      {"owns_family", "You have a family plan of your own."},
      {"patreon", "Your Patreon membership already gives you Premium. Family plans aren’t for Patreon members."},
      {"too_many_tries", "Too many tries. Please wait an hour."}};
  // Kept out of the table because its text depends on the date: with one it names the day, without
  // one it says to try later.
  if (code == "wait")
    return until ? trf("You left a family recently. You can join another on {0}.", {dateOf(*until)})
                 : tr("You left a family recently. Try again later.");
  for (const auto& [c, t] : texts)
    if (code == c) return tr(t);
  return tr("Something went wrong. Please try again.");
}

// Finds the root navigator from the context and hands over to the overload below, for callers that
// have a context but no navigator.
base::Task<> openFamilyInvite(ui::Context& cx, std::string text) {
  auto shown = openFamilyInvite(ui::Navigator::rootOf(cx), std::move(text));
  co_await shown;
}

// Takes a whole link or a typed code. Text with no valid code still opens the screen, which then
// says the invite can't be found. The task completes when the screen closes.
base::Task<> openFamilyInvite(ui::NavigatorState& root, std::string text) {
  std::optional<std::string> code = normaliseInviteCode(text);
  auto route = ui::pageRoute({.settings = {.name = "/family/join", .title = "Family invite"},
                              .builder = [code](ui::Context&) { return ui::make<FamilyInviteScreen>(code); }});
  auto shown = root.push(route);
  co_await shown;
}

}  // namespace bl
