/*
 * Runs the screen of one watch party, from preview through joining and playback to the recap. The
 * state object is also the model its page is drawn from, so user actions arrive as model calls and
 * mostly spawn a coroutine. A session is created on the first join, and its change notices drive
 * the redraw, the resumption of a waiting player and the recap. The player reaches back through
 * global slots, filled once the session is live and cleared on dispose. Coroutines that touch the
 * state after an await test the alive guard first.
 */
#include "features/watch_party/watch_party_screen.h"

#include <utility>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/widgets/question_dialog.h"
#include "features/auth/auth_service.h"
#include "features/player/launch/launch_services.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/party_session.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/sheets/party_invite_sheet.h"
#include "features/watch_party/sheets/party_limit_sheets.h"
#include "features/watch_party/watch_party_screen_parts.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/route.h"

namespace bl::party {
namespace {

constexpr std::int64_t kRecheckMs = 20000;
constexpr std::int64_t kReplayDelayMs = 300;

class ScreenState : public ui::State<WatchPartyScreen>, public PartyScreenModel {
 public:
  void initState() override { base::spawn(_load()); }
  void didChangeDependencies() override { _route = ui::ViewRoute::of(context()); }

  // The timers, listeners and slots hold callbacks with a raw this pointer, so they are all
  // released here, before the object goes. The listener is dropped before the session is disposed,
  // so that step cannot call back into _changed.
  void dispose() override {
    _recheck.cancel();
    _later.cancel();
    _unlisten = {};
    _waitingHook = {};
    if (_session) _session->dispose();
    PartyPlaySlots::clear();
  }

  ui::Ref build(ui::Context& cx) override { return partyScreenPage(cx, *this); }

  // PartyScreenModel
  const std::string& code() const override { return view().code; }
  const std::optional<PartyPreview>& preview() const override { return _preview; }
  const std::optional<std::string>& errorLine() const override { return _error; }
  const PartySession* session() const override { return _session.get(); }
  bool joining() const override { return _joining; }
  bool waiting() const override { return _waiting; }
  bool signedIn() const override { return AuthService::instance().user() != nullptr; }
  void join() override { base::spawn(_join()); }
  void play() override {
    _marks.reset();
    base::spawn(_play());
  }
  void leave() override { base::spawn(_leave()); }
  void invite() override {
    if (_session) base::spawn(showPartyInviteSheet(context(), _session));
  }
  void watchHere() override { base::spawn(_watchHere()); }
  void openRecap() override { base::spawn(_openRecap()); }
  void signIn() override { base::spawn(_signIn()); }
  void premium() override { base::spawn(LaunchHooks::openPremium(_launchView(), PremiumUnlock{})); }

 private:
  // What the party looked like when the player reported waiting: the number of people present and
  // the state's v. Both are empty without a session state.
  struct Marks {
    std::optional<std::size_t> present;
    std::optional<std::int64_t> v;
  };

  // Pairs the context pointer with an alive guard, so code that holds the view across an await can
  // tell whether the pointer still counts.
  LaunchView _launchView() { return LaunchView(&context(), _alive.guard()); }

  base::Task<> _load() {
    // A reload can also come from _signIn, so a pending recheck is cancelled first and two polling
    // chains cannot run side by side.
    _recheck.cancel();
    if (!isPartyCode(view().code)) {
      setState([&] { _error = "That watch party could not be opened."; });
      co_return;
    }
    auto alive = _alive.guard();
    std::optional<PartyPreview> got;
    std::optional<std::string> failed;
    try {
      auto asking = WatchPartyApi::preview(view().code);
      got = co_await asking;
    } catch (const ApiException& e) {
      failed = e.message();
    }
    if (!alive || !mounted()) co_return;
    if (failed) {
      setState([&] { _error = failed; });
      co_return;
    }
    setState([&] { _preview = got; });
    // A viewer already in a live party joins without a tap. Otherwise a live party is previewed
    // again after 20 seconds, as long as no session exists; a party that is not live sets no
    // timer.
    if (_preview->live && _preview->inParty) {
      base::spawn(_join());
    } else if (_preview->live && !_session) {
      _recheck = base::Timer::once(kRecheckMs, [this] { base::spawn(_load()); });
    }
  }

  base::Task<> _join() {
    auto user = AuthService::instance().user();
    // Without a user there is no id to create a session with, and _joining stops a second tap
    // during the start.
    if (!user || _joining) co_return;
    if (_preview && partyPreviewNotHere(*_preview)) {
      co_await showPartyNotHereSheet(_launchView());
      co_return;
    }
    _recheck.cancel();
    setState([&] { _joining = true; });
    // Session and listener are created once and reused by later joins, so a retry does not add a
    // second listener.
    if (!_session) {
      _session = PartySession::create(view().code, user->id);
      _unlisten = _session->listen([this] { _changed(); });
    }
    auto alive = _alive.guard();
    // The local pointer keeps the session alive across the await even if the screen and its own
    // pointer are gone by then.
    std::shared_ptr<PartySession> session = _session;
    co_await session->start();
    if (!alive || !mounted()) co_return;
    setState([&] { _joining = false; });
    if (session->phase() == PartyPhase::live) {
      // The slots must be filled before playback, because the player reports back through them.
      _setHooks();
      co_await _play();
    } else {
      setState([&] { _error = session->errorText().value_or("Could not join."); });
    }
  }

  void _setHooks() {
    PartyPlaySlots::follow = [this] { _follow(); };
    PartyPlaySlots::replay = [this] { _replayLater(); };
    PartyPlaySlots::retry = [this] { _replayLater(); };
    _waitingHook = LaunchHooks::partyWaiting.fill(base::overriding, [this] { _markWaiting(); });
  }

  // follow, replay and retry all pass through this short delay. The timer is a member so that
  // dispose can cancel it.
  void _replayLater() {
    _later = base::Timer::once(kReplayDelayMs, [this] { base::spawn(_play()); });
  }

  // Decides how the party can be opened here, then waits, shows the not-here sheet and leaves, or
  // plays. Old marks are dropped first; they belong to an earlier wait and would otherwise hold
  // back the next resume in _changed.
  base::Task<> _play() {
    if (!_session || !mounted()) co_return;
    auto alive = _alive.guard();
    const PartyOpen open = partyOpenFor(*_session);
    setState([&] {
      _marks.reset();
      _waiting = open == PartyOpen::waitForCompany;
    });
    if (_waiting) co_return;
    if (open == PartyOpen::notHere) {
      co_await showPartyNotHereSheet(_launchView());
      if (!alive || !mounted()) co_return;
      co_await _session->leave();
      if (alive && mounted()) _close();
      co_return;
    }
    std::shared_ptr<PartySession> session = _session;
    auto playing = playParty(_launchView(), session);
    co_await playing;
    // The party may have ended while the player covered this screen, when _recapOnEnd declines to
    // open, so it is asked again once playback returns.
    if (alive && mounted()) _recapOnEnd();
  }

  void _changed() {
    if (!mounted()) return;
    setState();
    _recapOnEnd();
    if (!_waiting || !_session || _session->phase() != PartyPhase::live) return;
    if (partyOpenFor(*_session) == PartyOpen::waitForCompany) return;
    // Marks are set when the player itself asked to wait. Playback then resumes only after the
    // party has changed: with 2 present and v at 7, a notice that still shows 2 and 7 is ignored,
    // while a third person or v at 8 starts it. A wait for company has no marks and ends as soon
    // as partyOpenFor allows.
    if (_marks) {
      const Marks now = _marksNow();
      if (now.present == _marks->present && now.v == _marks->v) return;
    }
    // Cleared before the spawn, so another change notice arriving meanwhile does not start a
    // second playback.
    _waiting = false;
    base::spawn(_play());
  }

  Marks _marksNow() const {
    if (!_session || !_session->state()) return {};
    return {_session->state()->here().size(), _session->state()->v};
  }

  void _markWaiting() {
    if (!mounted()) return;
    setState([&] {
      _waiting = true;
      _marks = _marksNow();
    });
  }

  void _follow() {
    if (!_session || !_session->state()) return;
    const PartyItem& item = _session->state()->item;
    // Identifies a title by content, season and episode: content 42, season 1, episode 3 gives
    // "42:1:3", and without season and episode "42::". The separators stay, so a missing part
    // cannot make two titles look alike.
    const std::string key = std::to_string(item.contentId) + ":" + (item.season ? std::to_string(*item.season) : "") +
                            ":" + (item.episode ? std::to_string(*item.episode) : "");
    // Being asked to follow the title just followed means replaying it would lead to the same
    // place, so the viewer gets a message instead of a loop.
    if (key == _followed) {
      _session->flash(item.label.value_or("This episode") + " is numbered differently here");
      return;
    }
    _followed = key;
    _replayLater();
  }

  // Opens the recap by itself at most once, and only while this screen is on top. The flag is set
  // after the route check, so a covered screen can still open it later.
  void _recapOnEnd() {
    if (_recapOpened || !_session || _session->phase() != PartyPhase::ended) return;
    if (!_route || !_route->isCurrent()) return;
    _recapOpened = true;
    base::spawn(_openRecap());
  }

  base::Task<> _openRecap() {
    std::optional<std::int64_t> circle;
    // A circleId of 0 stands for no circle and is passed on as an empty value.
    if (_session && _session->state() && _session->state()->circleId != 0) circle = _session->state()->circleId;
    co_await WatchPartyDoors::openPartyRecap(context(), view().code, circle, true);
  }

  base::Task<> _leave() {
    if (!_session) {
      _close();
      co_return;
    }
    auto alive = _alive.guard();
    // A host is asked first when others are present, since leaving affects them. The next host
    // named is the first other member with Premium; without one, the first other member if
    // freeHost is set; otherwise the question says the party ends. With A (no Premium) and B
    // (Premium) present, B is named. Guests, and a host who is alone, leave without a question.
    if (_session->isHost() && _session->state()) {
      const PartyState& s = *_session->state();
      std::vector<PartyMember> others;
      for (const PartyMember& m : s.here())
        if (m.id != _session->userId) others.push_back(m);
      if (!others.empty()) {
        std::optional<PartyMember> next;
        for (const PartyMember& m : others)
          if (m.premium) {
            next = m;
            break;
          }
        if (!next && s.freeHost) next = others.front();
        Question q{.title = next ? "Leave the party? " + next->name + " becomes the host."
                                 : "Leave and end the party for everyone?",
                   .text = next ? "" : "Nobody else here has Premium to host it.",
                   .yes = {"Leave", "leave-yes"},
                   .no = {"Stay", "leave-no"}};
        auto asking = askQuestion(context(), std::move(q));
        const bool go = co_await asking;
        if (!go || !alive || !mounted()) co_return;
      }
    }
    std::shared_ptr<PartySession> session = _session;
    co_await session->leave();
    if (alive && mounted()) _close();
  }

  // Starts the existing session again and refills the slots before playing; it creates no session
  // of its own.
  base::Task<> _watchHere() {
    if (!_session) co_return;
    auto alive = _alive.guard();
    std::shared_ptr<PartySession> session = _session;
    co_await session->start();
    if (alive && mounted() && session->phase() == PartyPhase::live) {
      _setHooks();
      co_await _play();
    }
  }

  base::Task<> _signIn() {
    auto alive = _alive.guard();
    auto asking = LaunchHooks::signIn(_launchView());
    co_await asking;
    // The preview is fetched again for the signed-in user, so one that says they are already in
    // the party leads straight to _join.
    if (alive && mounted()) co_await _load();
  }

  // Pop would close whatever is on top, so a covered screen is removed by its own route instead.
  // An inactive route has already left the navigator and is left alone.
  void _close() {
    if (!_route || !_route->isActive()) return;
    if (_route->isCurrent())
      _route->navigator()->pop();
    else
      _route->navigator()->removeRoute(*_route);
  }

  std::optional<PartyPreview> _preview;
  std::optional<std::string> _error;
  std::shared_ptr<PartySession> _session;
  base::Subscription _unlisten, _waitingHook;
  bool _joining = false;
  bool _waiting = false;
  bool _recapOpened = false;
  // Key of the last title followed; empty until the first follow.
  std::string _followed;
  std::optional<Marks> _marks;
  base::Timer _recheck, _later;
  ui::ViewRoute* _route = nullptr;
  // Last member, so it is destroyed before the rest of the state.
  base::AliveFlag _alive;
};

}  // namespace

// Docked needs both width and a landscape shape: 1280x800 is docked, 1024x1366 is stacked and
// 900x600 is a drawer. A square window is a drawer at any size, since both comparisons are strict.
PartyLayout partyLayoutOf(ui::Size window) {
  if (window.width >= 1024 && window.width > window.height) return PartyLayout::docked;
  if (window.height > window.width) return PartyLayout::stacked;
  return PartyLayout::drawer;
}

// Explicit ranges keep the result independent of the locale, unlike isalnum. "Ab12" passes;
// "ab-12" and an empty code do not.
bool isPartyCode(const std::string& code) {
  if (code.empty()) return false;
  for (const char ch : code)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
  return true;
}

std::unique_ptr<ui::StateBase> WatchPartyScreen::createState() const { return std::make_unique<ScreenState>(); }

base::Task<> openWatchParty(ui::Context& cx, std::string code) {
  co_await openWatchPartyOn(ui::Navigator::rootOf(cx), std::move(code));
}

base::Task<> openWatchPartyOn(ui::NavigatorState& root, std::string code) {
  auto route = ui::pageRoute({.settings = {.name = "/watch-party", .title = "Watch together"},
                              .builder = [code](ui::Context&) { return ui::make<WatchPartyScreen>(code); }});
  co_await root.push(route);
}

}  // namespace bl::party
