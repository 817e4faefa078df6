// The connect page: its route, the code page's texts, the flow's steps and faces, and the card.
#include "features/connect_tv/connect_tv_screen.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/app_lifecycle.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/settings_kit.h"
#include "features/auth/auth_service.h"
#include "features/cast/cast_pair_parts.h"
#include "features/cast/data/cast_borrow.h"
#include "features/cast/widgets/cast_icons.h"
#include "features/connect_tv/data/tv_pair_api.h"
#include "features/player/launch/launch_services.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// Goes both to pairRoute, when the page is pushed, and to pairLeave, when it is left, so the two
// must keep using one constant.
constexpr const char* kName = "/connect-tv";
// The pauses before the next status read when offline and while Premium is missing, then the wait
// after which the connecting face changes its text.
constexpr std::int64_t kRetryMs = 5000;
constexpr std::int64_t kPremiumMs = 10'000;
constexpr std::int64_t kSlowMs = 20'000;

// The arguments are captured by value because the page is made later, inside the lambda. A code
// leads to the flow, none leads to the typing page; badLink matters just for the latter and typed
// just for the former.
std::shared_ptr<ui::Route> route(std::optional<std::string> code, bool badLink, bool typed) {
  return pairRoute(kName, tr("Connect a TV"),
                   [code, badLink, typed] { return ui::make<ConnectTvScreen>(code, badLink, typed); });
}

// Said before a code is typed, and before a code that came in a link is connected.
ui::Ref strangerWarning(ui::Context& cx) {
  const AppColors& p = c(cx);
  return ui::Box(
      {.padding = ui::Insets::all(12),
       .decoration = {.color = p.ring.withOpacity(0.1), .radius = 12, .border = ui::Border::all(p.ring.withOpacity(0.3))}},
      ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
              {AppIcon(AppIcons::warning, {.size = 18, .color = p.ring}), ui::Gap(10),
               ui::Expanded(ui::Text(tr("Only enter a code you can read off your own TV. Brisalune will never send "
                                        "you one or ask you to type one in. A code from anyone else signs their "
                                        "device into your account."),
                                     {.style = AppTypography::prose(p.text, 13)}))}));
}

// Walks one code from the first status read to a connected TV. An answer passes through _show,
// which sets the face and arms the next step; build merely draws the face. Two rules keep
// overlapping work apart: there is a single timer, so a new step replaces the old one, and a
// request takes a fresh _generation, so an answer that comes back under an older number is
// dropped.
class FlowState : public ui::State<ConnectTvFlow> {
 public:
  void initState() override {
    _lifecycle = AppLifecycle::onResume([this] { _resumed(); });
    base::spawn(_look());
  }
  // Raising the generation makes answers still on their way stale, and dropping the timer and the
  // resume subscription stops the other two callbacks that hold this state.
  void dispose() override {
    ++_generation;
    _timer.cancel();
    _lifecycle = {};
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  static std::int64_t now() { return base::clock().nowMs(); }

  // Cancels first, so at most one step is pending, whichever face asked for it.
  void _after(std::int64_t ms, std::function<void()> step) {
    _timer.cancel();
    _timer = base::Timer::once(ms, std::move(step));
  }

  // The guard is taken before the wait and tested first after it, since the state may be gone by
  // then and _generation with it. If a resume starts a second look while the first is out, the
  // first holds 1, the member is 2, and the first answer is ignored.
  base::Task<> _look() {
    auto alive = _alive.guard();
    const std::int64_t generation = ++_generation;
    PairAnswer answer = co_await TvPairApi::status(view().code);
    if (alive && generation == _generation) _show(answer);
  }

  void _show(const PairAnswer& answer) {
    if (!mounted()) return;
    // The answer decides what comes next, so a step armed for the previous face must not fire as
    // well.
    _timer.cancel();
    const PairFace before = _face;
    setState([&] {
      _face = answer.face();
      if (_face == PairFace::connecting) {
        // Set once per wait: the start that _connect noted survives repeated "approved" answers,
        // while a code found already approved on the first look starts its wait here.
        if (!_waitStart) _waitStart = now();
      } else {
        // Leaving the connecting face ends the wait, so a later one counts from zero and doesn't
        // open with the slow text.
        _waitStart.reset();
        _slow = false;
      }
      // These two change with their own kind of answer and otherwise keep the last value.
      if (answer.kind == PairKind::wait) _wait = answer.retryAfter;
      if (answer.kind == PairKind::connected) _premium = answer.premium;
    });
    // Counts the step into connected, not the state: another connected answer, such as one after a
    // resume, finds before equal to it and adds nothing.
    if (_face == PairFace::connected && before != PairFace::connected)
      tvConnections().set(tvConnections().get() + 1);
    switch (answer.kind) {
      case PairKind::open:
        // Looks again when the code runs out, so an expired code doesn't keep offering its Connect
        // button.
        _after(answer.expiresInMs, [this] { base::spawn(_look()); });
        break;
      case PairKind::approved:
        _waitForTv();
        break;
      case PairKind::offline:
        _after(kRetryMs, [this] { base::spawn(_look()); });
        break;
      case PairKind::connected:
        // Comparing with false matters: an empty _premium isn't equal to false, so an unknown
        // Premium state starts no polling.
        if (_premium == false) _after(kPremiumMs, [this] { base::spawn(_watchPremium()); });
        break;
      // The other kinds arm no timer; their faces stay until a tap or, for some, a resume.
      default:
        break;
    }
  }

  base::Task<> _connect() {
    // The face turns to connecting before the request is awaited, so a second tap on the button
    // stops here and the code is approved once.
    if (_face != PairFace::ready) co_return;
    auto alive = _alive.guard();
    // Stops the expiry look armed by an open code. Left running, it could raise the generation
    // during the approval and have its answer dropped.
    _timer.cancel();
    const std::int64_t generation = ++_generation;
    setState([&] {
      // Starts the wait before the request, so the time the approval takes counts towards the slow
      // text.
      _waitStart = now();
      _slow = false;
      _face = PairFace::connecting;
    });
    PairAnswer answer = co_await TvPairApi::approve(view().code);
    if (alive && generation == _generation) _show(answer);
  }

  // Reads the status at the wait's pace until the TV answers something else than "approved".
  void _waitForTv() {
    // Without a noted start the wait counts as 0, which gives the pace of a fresh wait.
    const std::int64_t waited = _waitStart ? now() - *_waitStart : 0;
    const bool slow = waited >= kSlowMs;
    // Rebuilds just when the text has to change: at 19,999 ms nothing happens, at 20,000 ms the
    // slow text comes up once.
    if (slow != _slow) setState([&] { _slow = slow; });
    _after(nextCheck(waited), [this] { base::spawn(_readWhileWaiting()); });
  }

  base::Task<> _readWhileWaiting() {
    auto alive = _alive.guard();
    const std::int64_t generation = ++_generation;
    PairAnswer answer = co_await TvPairApi::status(view().code);
    if (!alive || !mounted() || generation != _generation) co_return;
    // A failed read says nothing about the TV, so the connecting face stays and the next check is
    // armed. Passing these to _show would replace it with an error face in the middle of a wait.
    // Another "approved" goes through _show, which comes back to _waitForTv.
    if (answer.kind == PairKind::error || answer.kind == PairKind::offline || answer.kind == PairKind::wait)
      _waitForTv();
    else
      _show(answer);
  }

  // Repeats itself through the timer until _premium is no longer false. In the background it skips
  // the request but still arms the next round, so polling picks up again by itself. An app state
  // not yet known counts as in front.
  base::Task<> _watchPremium() {
    auto alive = _alive.guard();
    const auto& state = AppLifecycle::current();
    if (!state || AppLifecycle::inFront(*state)) {
      const std::int64_t generation = ++_generation;
      PairAnswer answer = co_await TvPairApi::status(view().code);
      if (!alive || !mounted() || generation != _generation) co_return;
      // An answer of another kind, or one without a Premium value, leaves the connected face as it
      // is.
      if (answer.kind == PairKind::connected && answer.premium) setState([&] { _premium = answer.premium; });
    }
    if (mounted() && _premium == false) _after(kPremiumMs, [this] { base::spawn(_watchPremium()); });
  }

  // Shows the spinner at once, so the tap has an effect before the answer arrives.
  void _tryAgain() {
    _timer.cancel();
    setState([&] { _face = PairFace::checking; });
    base::spawn(_look());
  }

  // Looks again however the sign-in ended; the status answer tells whether the account is there
  // now. The page may have closed meanwhile, hence the test before touching it.
  base::Task<> _signInThenLook() {
    auto alive = _alive.guard();
    co_await pairSignIn(context());
    if (alive && mounted()) _tryAgain();
  }

  // The new route carries no code and no bad link, so it opens the typing page without an error.
  void _typeInstead() { pairTypeInstead(context(), view().typed, route(std::nullopt, false, false)); }

  // Rechecks the faces that may have gone out of date while the app was away: the code may have
  // expired, the account signed in or the network returned. A missing Premium is checked right
  // away instead of at the next 10 s tick. The connecting face is left out because its own timer
  // is running.
  void _resumed() {
    if (!mounted()) return;
    if (_face == PairFace::ready || _face == PairFace::signedOut || _face == PairFace::offline)
      base::spawn(_look());
    else if (_face == PairFace::connected && _premium == false)
      base::spawn(_watchPremium());
  }

  void _getPremium() { base::spawn(LaunchHooks::openPremium(LaunchView(&context(), _alive.guard()), PremiumUnlock{})); }
  void _leave() { pairLeave(context(), kName); }

  ui::Ref readyFace(ui::Context& cx);
  ui::Ref connectedFace(ui::Context& cx);

  PairFace _face = PairFace::checking;
  bool _slow = false;
  std::optional<std::int64_t> _wait;
  // Three states: empty is unknown, false offers Premium and polls for it, true confirms it.
  std::optional<bool> _premium;
  // Holds a value during the connecting face; _show empties it on any other.
  std::optional<std::int64_t> _waitStart;
  std::int64_t _generation = 0;
  base::Timer _timer;
  base::Subscription _lifecycle;
  base::AliveFlag _alive;
};

// The code is shown again so that it can be compared with the TV before the account is lent to it.
// The warning is left out for a typed code, as the typing page has already shown it above the
// field.
ui::Ref FlowState::readyFace(ui::Context& cx) {
  ui::Refs rows = {pairIcon(cx, CastIcons::tv), ui::Gap(16), pairHeading(cx, tr("Connect this TV?"))};
  // A code that came in a link was typed by nobody: whoever sent it gets this account's sign-in.
  if (!view().typed) {
    rows.push_back(ui::Gap(16));
    rows.push_back(ui::Keyed("connect-tv-warning", strangerWarning(cx)));
  }
  rows.push_back(ui::Gap(16));
  rows.push_back(pairCode(cx, view().code, "connect-tv-code"));
  rows.push_back(ui::Gap(12));
  rows.push_back(pairNote(cx, tr("Only connect if your TV shows this code.")));
  rows.push_back(ui::Gap(20));
  rows.push_back(pairAction(tr("Connect"), [this] { base::spawn(_connect()); }, "connect-tv-connect"));
  // Names the account the TV will use; without a known address the line and its gap are left out.
  if (const std::string email = pairViewerEmail(); !email.empty()) {
    rows.push_back(ui::Gap(10));
    rows.push_back(pairNote(cx, trf("Signed in as {0}", {email}), 12.5));
  }
  return pairFace("connect-tv-ready", std::move(rows));
}

ui::Ref FlowState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  // The name becomes part of the face's key, as in "connect-tv-offline".
  auto face = [&](const char* name, ui::Ref icon, const std::string& title, std::optional<std::string> subtitle,
                  ui::Refs controls) {
    return pairTitledFace(cx, std::string("connect-tv-") + name, std::move(icon), title, std::move(subtitle),
                          std::move(controls));
  };
  ui::Ref tv = pairIcon(cx, CastIcons::tv);
  ui::Ref warning = pairIcon(cx, AppIcons::warning, p.ring);
  // The tap handlers made by these helpers capture this and no locals, because they run long after
  // build has returned.
  auto again = [this] { return pairAction(tr("Try again"), [this] { _tryAgain(); }, "connect-tv-try-again"); };
  auto typeInstead = [&] {
    return pairQuiet(cx, tr("Type the code instead"), [this] { _typeInstead(); }, "connect-tv-type-instead");
  };
  auto done = [this] { return pairAction(tr("Done"), [this] { _leave(); }, "connect-tv-done"); };
  switch (_face) {
    case PairFace::checking:
      return pairSpinnerFace("connect-tv-checking");
    case PairFace::signedOut:
      return face("signedOut", tv, tr("Connect your TV"), tr("Sign in first, then connect it."),
                  {pairAction(tr("Sign in"), [this] { base::spawn(_signInThenLook()); }, "connect-tv-sign-in")});
    case PairFace::ready:
      return readyFace(cx);
    case PairFace::connecting:
      // Both texts share the name "connecting", so turning slow doesn't change the face's key.
      if (_slow)
        return face("connecting", tv, tr("Still waiting for your TV"), tr("If it shows a new code, use that one."), {});
      return face("connecting", pairRingSpinner(cx), tr("Connecting…"), tr("This takes a few seconds."), {});
    case PairFace::connected: {
      ui::Ref check = pairIcon(cx, AppIcons::successCircle, p.ring, 56);
      if (_premium == false)
        return face("connected", check, tr("Your TV is connected"), tr("Get Premium to start watching on it."),
                    {pairAction(tr("Get Premium"), [this] { _getPremium(); }, "connect-tv-get-premium"), ui::Gap(8),
                     pairQuiet(cx, tr("Not now"), [this] { _leave(); })});
      // Tests whether there is a value, not what it is: false has returned above, so a value here
      // means true.
      return face("connected", check, tr("Your TV is connected"),
                  _premium ? tr("Premium is on. Enjoy the show.") : tr("You can put your phone down."), {done()});
    }
    case PairFace::unknown:
      return face("unknown", warning, tr("This code no longer works"), tr("Use the one your TV shows now."),
                  {typeInstead()});
    case PairFace::failed:
      return face("failed", warning, tr("Your TV didn’t connect"), tr("Use the code it shows now."), {typeInstead()});
    case PairFace::wait:
      return face("wait", warning, tr("Too many tries"), borrowWaitText(_wait), {again()});
    case PairFace::offline:
      return face("offline", pairIcon(cx, CastIcons::noConnection, p.ring), tr("No connection"),
                  tr("We’ll carry on when you’re back online."), {again()});
    case PairFace::error:
      return face("error", warning, tr("Something went wrong"), tr("Please try again."), {again()});
  }
  // Reached by a value outside the cases above; it shows the spinner instead of running off the
  // end.
  return pairSpinnerFace("connect-tv-checking");
}

}  // namespace

// One counter for the whole app, made on first use. FlowState adds 1 per new connection, so a
// watcher learns that something changed, not which TV it was.
base::Value<int>& tvConnections() {
  static base::Value<int> count{0};
  return count;
}

std::unique_ptr<ui::StateBase> ConnectTvFlow::createState() const { return std::make_unique<FlowState>(); }

ui::Ref TypeTvCode::build(ui::Context&) const {
  return PairCodeForm(
      {.key = "connect-tv-type",
       .badLink = badLink,
       .title = tr("Connect your TV"),
       .signedOutText = tr("Sign in first. Your TV will use your account."),
       .signedInText =
           [](const std::string& email) {
             if (email.empty())
               return tr("Enter the 6-character code shown on your TV screen. It signs that TV in to your account.");
             return trf("Enter the 6-character code shown on your TV screen. It signs that TV in to {0}.", {email});
           },
       .badCodeText = tr("Codes never use I, O, 0 or 1. Check your TV again."),
       .above = [](ui::Context& cx) { return strangerWarning(cx); },
       .open =
           [](ui::Context& cx, std::string code) {
             // Passing true for typed marks the code as entered by hand, which drops the warning
             // from the next page.
             base::spawn(ui::Navigator::of(cx).push(route(std::move(code), false, true)));
           }});
}

ui::Ref ConnectTvScreen::build(ui::Context&) const {
  ui::Ref inside = code ? ui::Ref(ui::make<ConnectTvFlow>(*code, typed)) : ui::Ref(ui::make<TypeTvCode>(badLink));
  return pairPage(tr("Connect a TV"), inside);
}

base::Task<> openConnectTv(ui::NavigatorState& root, std::optional<std::string> link) {
  std::optional<std::string> code = normalisePairCode(link);
  // Tells a link that held something unreadable from no link at all: an empty or blank one isn't
  // bad and opens the plain typing page. It has to be worked out before code is moved into the
  // route.
  const bool badLink = !code && link && !trimView(*link).empty();
  auto shown = root.push(route(std::move(code), badLink, false));
  // Keeps the task going until the pushed route's result arrives, so a caller can wait for the
  // page to finish.
  co_await shown;
}

// Passes no link, so the button leads to the typing page without the bad-link state.
ui::Ref ConnectTvCard() {
  return ui::Builder([](ui::Context& cx) {
    return SettingsCard(
        {.title = tr("TV"),
         .child = ui::Column(
             {.crossAxis = ui::CrossAxisAlignment::stretch},
             {ui::Text(tr("Sign a TV in to this account. On the TV, choose Pair with your phone, then enter the code "
                          "it shows."),
                       {.style = AppTypography::prose(c(cx).mutedText, 13)}),
              ui::Gap(12),
              SettingsButton({.label = tr("Connect a TV"),
                              .onTap = [&cx] { base::spawn(openConnectTv(ui::Navigator::rootOf(cx), std::nullopt)); },
                              .icon = CastIcons::tv},
                             ui::Key("settings-connect-tv"))})},
        ui::Key("settings-tv"));
  });
}

}  // namespace bl
