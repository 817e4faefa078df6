// The borrow page: its route, the code page's texts and the flow's steps and faces.
#include "features/cast/cast_borrow_screen.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/app_lifecycle.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "features/auth/auth_service.h"
#include "features/cast/cast_pair_parts.h"
#include "features/cast/data/cast_borrow.h"
#include "features/cast/data/cast_controller.h"
#include "features/cast/widgets/cast_icons.h"
#include "features/player/launch/launch_services.h"
#include "ui/layout.h"

namespace bl {

namespace {

// Shared by route() and _leave(), so that leaving refers to the same page that was pushed.
constexpr const char* kName = "/cast-borrow";
// Milliseconds from an offline answer to the next look.
constexpr std::int64_t kRetryMs = 5000;

// Makes the page in either form: with a code it starts the flow, without one it shows the code
// page. badLink only matters without a code, and a null controller means the process-wide one.
std::shared_ptr<ui::Route> route(std::optional<std::string> code, bool badLink, bool typed, CastController* controller) {
  return pairRoute(kName, tr("Play on a TV"), [code, badLink, typed, controller] {
    return ui::make<CastBorrowScreen>(code, badLink, typed, controller);
  });
}

// Runs one code through its steps. Answers from looks and connects meet in _show(), which sets the
// face, and build() draws just that face. Looks and connects share one generation count, so only
// the newest request may change what is shown.
class FlowState : public ui::State<CastBorrowFlow> {
 public:
  void initState() override {
    _lifecycle = AppLifecycle::onResume([this] { _resumed(); });
    base::spawn(_look());
  }
  // The new generation turns away answers still on their way; the timer and the lifecycle
  // subscription are released because their callbacks capture this.
  void dispose() override {
    ++_generation;
    _timer.cancel();
    _lifecycle = {};
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  CastController& controller() { return view().controller; }
  // Empty until an answer has named a TV.
  std::string tvName() const { return _tv ? _tv->name : std::string(); }

  // Asks the service about the code and shows the answer. It runs at the start, on "Try again",
  // after signing in, on returning to the front and on the offline timer, so looks can overlap.
  base::Task<> _look() {
    auto alive = _alive.guard();
    const std::int64_t generation = ++_generation;
    BorrowAnswer answer = co_await CastBorrowApi::look(view().code);
    // alive must be tested first: if the state is gone, reading _generation would touch freed
    // memory. A newer look or connect makes this answer stale.
    if (!alive || generation != _generation) co_return;
    // A TV already known means this code once worked. Unknown now may mean that our own connect
    // used it up, so the controller's list decides; with no TV known the answer stands as it is.
    if (_tv && answer.kind == BorrowKind::unknown) {
      // A connect whose answer was lost may still have gone through.
      co_await controller().refresh(true);
      // The refresh is a second wait, so both checks are needed again.
      if (!alive || generation != _generation) co_return;
      for (const CastDevice& d : controller().devices())
        if (d.borrowed && d.id == _tv->id) answer = {.kind = BorrowKind::connected, .tv = _tv};
    }
    _show(answer);
  }

  // The single place where an answer becomes a face. Dropping the old timer first means that at
  // most one re-check is pending.
  void _show(const BorrowAnswer& answer) {
    _timer.cancel();
    setState([&] {
      _face = answer.face();
      if (answer.kind == BorrowKind::wait) _wait = answer.retryAfter;
      // An answer without a TV keeps the one known before, which the lost-connect check, the names
      // and _disconnect() rely on.
      if (answer.tv) _tv = answer.tv;
    });
    // Reached both by a plain connect and by one recovered in _look(), so the controller takes
    // over the TV either way.
    if (answer.kind == BorrowKind::connected && answer.tv) base::spawn(controller().adopt(answer.tv->id));
    // A single shot, renewed by each further offline answer: looks go on every 5 seconds until
    // some other answer comes.
    if (answer.kind == BorrowKind::offline)
      _timer = base::Timer::once(kRetryMs, [this] { base::spawn(_look()); });
  }

  base::Task<> _connect() {
    // The first press moves the face to connecting, so a quick second press ends here and sends no
    // second request.
    if (_face != BorrowFace::ready) co_return;
    auto alive = _alive.guard();
    _timer.cancel();
    // Also drops a look still under way, for example one begun on returning to the front, whose
    // answer would otherwise replace the connecting face.
    const std::int64_t generation = ++_generation;
    setState([&] { _face = BorrowFace::connecting; });
    BorrowAnswer answer = co_await CastBorrowApi::connect(view().code);
    if (alive && generation == _generation) _show(answer);
  }

  // Shows the released face at once, without waiting for the service. _tv stays set, since that
  // face still names the TV.
  void _disconnect() {
    if (!_tv) return;
    setState([&] { _face = BorrowFace::released; });
    base::spawn(controller().release(_tv->id));
  }

  void _tryAgain() {
    // The look below takes the place of the pending re-check; otherwise the timer could start
    // another one on top of it.
    _timer.cancel();
    setState([&] { _face = BorrowFace::checking; });
    base::spawn(_look());
  }

  // Looks again however the sign-in ended. If the viewer is still signed out, the answer simply
  // brings back the sign-in face.
  base::Task<> _signInThenLook() {
    auto alive = _alive.guard();
    co_await pairSignIn(context());
    if (alive && mounted()) _tryAgain();
  }

  // typed is true when the code page pushed this flow and so lies beneath it; a flow opened by a
  // link has no such page, and the empty one built here is for that case.
  void _typeInstead() { pairTypeInstead(context(), view().typed, route(std::nullopt, false, false, &controller())); }

  void _resumed() {
    if (!mounted()) return;
    // These faces can go out of date while the app is away, for instance when Premium was bought
    // elsewhere. Connecting is left out on purpose: a look would raise the generation and the
    // connect's answer would be dropped.
    if (_face == BorrowFace::ready || _face == BorrowFace::signedOut || _face == BorrowFace::needsPremium ||
        _face == BorrowFace::offline)
      base::spawn(_look());
  }

  void _getPremium() { base::spawn(LaunchHooks::openPremium(LaunchView(&context(), _alive.guard()), PremiumUnlock{})); }
  void _leave() { pairLeave(context(), kName); }

  ui::Ref readyFace(ui::Context& cx);

  // Starts as checking, so the spinner shows until the first look answers.
  BorrowFace _face = BorrowFace::checking;
  std::optional<BorrowedTv> _tv;
  // The delay from the last wait answer, kept for the text of that face; a retry-after of 90 reads
  // as about 2 minutes.
  std::optional<std::int64_t> _wait;
  // Raised by each look, each connect and dispose(); a coroutine goes on after a wait only if its
  // own number is still current.
  std::int64_t _generation = 0;
  base::Timer _timer;
  base::Subscription _lifecycle;
  base::AliveFlag _alive;
};

// Shows the code again for comparing with the TV's screen, and connects only when pressed: looking
// a code up never borrows the TV by itself.
ui::Ref FlowState::readyFace(ui::Context& cx) {
  ui::Refs rows = {pairIcon(cx, CastIcons::tv),
                   ui::Gap(16),
                   pairHeading(cx, tr("Play on this TV?")),
                   ui::Gap(16),
                   pairCode(cx, view().code, "cast-borrow-code"),
                   ui::Gap(12),
                   pairNote(cx, tr("Only connect if the TV in front of you shows this code.")),
                   ui::Gap(20),
                   pairAction(tr("Connect"), [this] { base::spawn(_connect()); }, "cast-borrow-connect"),
                   ui::Gap(14),
                   pairNote(cx, trf("{0} plays what you pick here, on your Premium, until you disconnect. It is not "
                                    "signed in to your account.",
                                    {tvName()}))};
  // The gap is added together with the note, so no blank space is left when there is no email to
  // show.
  if (const std::string email = pairViewerEmail(); !email.empty()) {
    rows.push_back(ui::Gap(8));
    rows.push_back(pairNote(cx, trf("Signed in as {0}", {email}), 12.5));
  }
  return pairFace("cast-borrow-ready", std::move(rows));
}

ui::Ref FlowState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  // Prefixes the face's name to make its key, "offline" becoming "cast-borrow-offline", which the
  // tests use to find it.
  auto face = [&](const char* name, ui::Ref icon, const std::string& title, std::optional<std::string> subtitle,
                  ui::Refs controls) {
    return pairTitledFace(cx, std::string("cast-borrow-") + name, std::move(icon), title, std::move(subtitle),
                          std::move(controls));
  };
  const std::string name = tvName();
  ui::Ref tv = pairIcon(cx, CastIcons::tv);
  ui::Ref warning = pairIcon(cx, AppIcons::warning, p.ring);
  ui::Ref check = pairIcon(cx, AppIcons::successCircle, p.ring, 56);
  auto again = [this] { return pairAction(tr("Try again"), [this] { _tryAgain(); }, "cast-borrow-try-again"); };
  auto typeInstead = [&] { return pairQuiet(cx, tr("Type the code instead"), [this] { _typeInstead(); }); };
  switch (_face) {
    case BorrowFace::checking:
      return pairSpinnerFace("cast-borrow-checking");
    case BorrowFace::signedOut:
      return face("signedOut", tv, tr("Play on this TV"), tr("Sign in first, then connect it."),
                  {pairAction(tr("Sign in"), [this] { base::spawn(_signInThenLook()); }, "cast-borrow-sign-in")});
    case BorrowFace::ready:
      return readyFace(cx);
    case BorrowFace::needsPremium:
      return face("needsPremium", tv, tr("Playing on a TV is part of Premium"),
                  tr("Get Premium, then connect with the code the TV shows."),
                  {pairAction(tr("Get Premium"), [this] { _getPremium(); }, "cast-borrow-get-premium"), ui::Gap(8),
                   pairQuiet(cx, tr("Not now"), [this] { _leave(); })});
    case BorrowFace::connecting:
      return face("connecting", pairRingSpinner(cx), tr("Connecting…"), tr("This takes a moment."), {});
    case BorrowFace::connected:
      return face("connected", check, trf("Connected to {0}", {name}),
                  tr("Open a film on this device and press Stream. It plays on the TV."),
                  {pairAction(tr("Done"), [this] { _leave(); }, "cast-borrow-done"), ui::Gap(8),
                   pairQuiet(cx, tr("Disconnect"), [this] { _disconnect(); }, "cast-borrow-disconnect")});
    // No Disconnect here: the TV is signed in to this account itself, so there is nothing borrowed
    // to give back.
    case BorrowFace::own:
      return face("own", check, tr("This TV is already yours"),
                  trf("{0} is signed in to your account. Open a film here and tap the TV icon to play it there.",
                      {name}),
                  {pairAction(tr("Done"), [this] { _leave(); }, "cast-borrow-done")});
    case BorrowFace::unknown:
      return face("unknown", warning, tr("This code no longer works"), tr("Use the one the TV shows now."),
                  {typeInstead()});
    case BorrowFace::off:
      return face("off", tv, tr("Not available yet"),
                  tr("Playing on a TV from here is not switched on for your account yet."),
                  {pairQuiet(cx, tr("Close"), [this] { _leave(); })});
    case BorrowFace::wait:
      return face("wait", warning, tr("Too many tries"), borrowWaitText(_wait), {again()});
    case BorrowFace::offline:
      return face("offline", pairIcon(cx, CastIcons::noConnection, p.ring), tr("No connection"),
                  tr("We’ll carry on when you’re back online."), {again()});
    case BorrowFace::error:
      return face("error", warning, tr("Something went wrong"), tr("Please try again."), {again()});
    case BorrowFace::released:
      return face("released", tv, tr("Disconnected"), trf("{0} no longer plays from your account.", {name}),
                  {pairQuiet(cx, tr("Connect a TV with its code"), [this] { _typeInstead(); },
                             "cast-borrow-type-again")});
  }
  // Only a value outside the enum gets here, as each case above returns.
  return pairSpinnerFace("cast-borrow-checking");
}

}  // namespace

std::unique_ptr<ui::StateBase> CastBorrowFlow::createState() const { return std::make_unique<FlowState>(); }

ui::Ref TypeCastCode::build(ui::Context&) const {
  // Copied to a local so that the open callback holds the pointer itself and not this view.
  CastController* owner = controller;
  return PairCodeForm(
      {.key = "cast-borrow-type",
       .badLink = badLink,
       .title = tr("Play on a TV"),
       .signedOutText = tr("Sign in first. The TV plays on your Premium, without being signed in."),
       .signedInText =
           [](const std::string&) {
             return tr("Enter the 6-character code the TV shows. It plays what you pick here, on your Premium, and "
                       "is not signed in to your account.");
           },
       .badCodeText = tr("Codes never use I, O, 0 or 1. Check the TV again."),
       .below =
           [](ui::Context& cx) {
             return pairQuiet(cx, tr("Your own TV? Sign it in instead"),
                              [&cx] { CastBorrowDoors::openConnectTv(cx); }, "cast-borrow-own-tv");
           },
       .open =
           [owner](ui::Context& cx, std::string code) {
             // Pushed on top, so going back finds the code page with its text. typed is true to
             // tell the flow so.
             base::spawn(ui::Navigator::of(cx).push(route(std::move(code), false, true, owner)));
           }});
}

// A null controller is turned into cast() only for the flow, which needs a reference. The code
// page passes the pointer on as it is, and it is resolved here again once a code is open.
ui::Ref CastBorrowScreen::build(ui::Context&) const {
  ui::Ref inside = code ? ui::Ref(ui::make<CastBorrowFlow>(*code, controller ? *controller : cast(), typed))
                        : ui::Ref(ui::make<TypeCastCode>(badLink, controller));
  return pairPage(tr("Play on a TV"), inside);
}

// Sorts the link into three cases: "  abc-234 " gives ABC234 and starts the flow, "xyz" gives no
// code and marks the link as bad, and an empty or absent link opens the plain code page with no
// error.
std::shared_ptr<ui::Route> castBorrowRoute(CastController* controller, std::optional<std::string> link) {
  std::optional<std::string> code = normalisePairCode(link);
  // link is tested before it is dereferenced. The trim makes a link of spaces count as empty, not
  // as bad.
  const bool badLink = !code && link && !trimView(*link).empty();
  return route(std::move(code), badLink, false, controller);
}

// Uses the process-wide controller, as a link arrives with none of its own.
base::Task<> openCastBorrow(ui::NavigatorState& root, std::string link) {
  auto shown = root.push(castBorrowRoute(nullptr, std::move(link)));
  co_await shown;
}

base::Task<> openCastLink(ui::NavigatorState& root, std::string link) {
  auto opening = openCastBorrow(root, std::move(link));
  co_await opening;
}

}  // namespace bl
