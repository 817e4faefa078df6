/*
 * Shows the detective game and moves it between the daily case and free play. One state object
 * holds the phase, the current case and the mixes, and its coroutines load, open or guess and then
 * rebuild. Work that replaces the case raises a generation number; after each wait a coroutine
 * compares its own number and drops an outdated result. Day 0 marks a free case throughout: it
 * decides where guesses are sent, what is stored on the device and which buttons follow the end.
 * The build methods only read this state.
 */
#include "features/games/detective/detective_screen.h"

#include <algorithm>

#include "base/async/alive.h"
#include "core/api/api_exception.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/games/data/detective_api.h"
#include "features/games/detective/detective_views.h"
#include "features/games/game_actions.h"
#include "features/games/games_ui.h"
#include "features/games/guess_box.h"
#include "features/games/mix_picker.h"
#include "features/games/watch_next.h"
#include "platform/prefs/prefs.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

using namespace detective;

// waiting belongs to the daily case alone, pick to free play alone. error covers both and offers a
// reload of the current mode.
enum class Phase { loading, ready, error, waiting, pick };

const IconData kShuffle = {AppIcons::detail::path("M3 7H7L17 17H21"), AppIcons::detail::path("M18 14L21 17L18 20"),
                           AppIcons::detail::path("M3 17H7L17 7H21"), AppIcons::detail::path("M18 4L21 7L18 10")};

// Kept untranslated; each use passes it through tr, so the language in force at that moment
// applies.
const char* kDidNotOpen = "The case did not open. Try again.";

class ScreenView : public ui::StatefulView {
 public:
  explicit ScreenView(bool free) : free(free) {}
  // Only the starting mode. Once the state exists, its own _free follows the tabs.
  const bool free;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Callbacks check _busy or shown() before starting work that depends on them, and each coroutine
// takes an alive guard before its first wait, as the screen can close while a request runs.
class ScreenState : public ui::State<ScreenView> {
 public:
  void initState() override {
    _free = view().free;
    _signedIn = AuthService::instance().user() != nullptr;
    base::spawn(_load(_free));
  }

  ui::Ref build(ui::Context& cx) override {
    return GamesPage({.title = tr("Dore Dirorarov"),
                      .subtitle = subtitle(),
                      .trailing = trailing(),
                      .maxWidth = 800,
                      .children = content(cx),
                      .scroll = &_scroll});
  }

 private:
  // The one test for a playable case: both the ready phase and a case are needed. The pointer
  // looks into _case, so it must not be kept across a change of state.
  const DetectiveCase* shown() const { return _phase == Phase::ready && _case ? &*_case : nullptr; }

  void _toTop() {
    // Nothing is attached to the controller before the first layout, and the first load can get
    // here that early.
    if (_scroll.hasClients()) _scroll.jumpTo(0);
  }

  void _reload(bool free) { base::spawn(_load(free)); }

  // Clears the screen, then fetches either the stored free run or today's case. Finding none is
  // not an exception: free play goes on to the picker, the daily case shows the error.
  base::Task<void> _load(bool free) {
    // If the daily load runs as 1 and the player taps free play, that load becomes 2; the daily
    // answer then sees 1 against 2 and is dropped.
    const int generation = ++_generation;
    auto alive = _alive.guard();
    // Read again on every load, since the player may have signed in or out since the last one.
    _signedIn = AuthService::instance().user() != nullptr;
    setState([&] {
      _phase = Phase::loading;
      _free = free;
      _case.reset();
      // A guess or opening cut off by this load returns without clearing the flag, so it is
      // cleared here; otherwise the buttons would stay blocked.
      _busy = false;
    });
    _toTop();
    const auto prefs = AppStorage::prefs();
    try {
      std::optional<DetectiveCase> found;
      std::optional<GameMix> mix;
      if (free) {
        auto [c, m] = co_await _resumeFree(prefs);
        found = std::move(c);
        mix = std::move(m);
      } else {
        found = co_await loadDetectiveToday(_signedIn);
      }
      // alive has to be tested first: the other two conditions read this object, which may be gone
      // by now.
      if (!alive || generation != _generation || !mounted()) co_return;
      setState([&] {
        if (!found) {
          // The picker starts from the mix last saved for this game, or from a default one without
          // preferences.
          if (free) _picking = prefs ? readGameMix(*prefs, kDetectiveSlug) : GameMix{};
          _phase = free ? Phase::pick : Phase::error;
          return;
        }
        _case = std::move(found);
        if (mix) _caseMix = *mix;
        _phase = Phase::ready;
      });
      // Statistics belong to signed-in daily play and load separately, so the board does not wait
      // for them.
      if (_case && _case->day != 0 && _signedIn) base::spawn(_loadStats());
    } catch (const ApiException& e) {
      if (!alive || generation != _generation || !mounted()) co_return;
      // For the daily case a server failure is taken as a case not ready yet. The same failure in
      // free play shows the error.
      const bool waiting = !free && (e.status() == 503 || e.failure() == ApiFailure::server);
      setState([&] { _phase = waiting ? Phase::waiting : Phase::error; });
    } catch (const std::exception&) {
      // A malformed answer is this game's failure, with a retry.
      if (!alive || generation != _generation || !mounted()) co_return;
      setState([&] { _phase = Phase::error; });
    }
  }

  using Resumed = std::pair<std::optional<DetectiveCase>, std::optional<GameMix>>;

  // Sends the stored run with its guesses to get the full case back, as the device keeps only ids.
  // An empty first member leads to the picker.
  static base::Task<Resumed> _resumeFree(std::shared_ptr<platform::Prefs> prefs) {
    DetectiveLocal local(prefs);
    const auto stored = local.free();
    if (!stored) co_return Resumed{};
    try {
      auto c = co_await sendDetectiveFreeGuesses(stored->run, stored->guesses);
      co_return Resumed{std::move(c), stored->mix};
    } catch (const ApiException& e) {
      // Only 404 drops the stored run. Any other failure goes to _load and leaves the run stored,
      // so a retry can still resume it.
      if (e.status() != 404) throw;
    }
    // The service no longer knows the run.
    local.clearFree();
    co_return Resumed{};
  }

  base::Task<void> _loadStats() {
    auto alive = _alive.guard();
    try {
      auto stats = co_await fetchDetectiveStats();
      // No generation check is needed, because the statistics do not depend on the case on screen.
      // Without an answer the old figures stay.
      if (!alive || !mounted() || !stats) co_return;
      setState([&] { _stats = std::move(stats); });
    } catch (const ApiException&) {
    }
  }

  void _openCase(GameMix mix) {
    if (_busy) return;
    base::spawn(openCase(std::move(mix)));
  }

  // Asks for a new free case and keeps the present one on screen until it arrives, so a failure
  // costs the player nothing but a message.
  base::Task<void> openCase(GameMix mix) {
    // Raising the number also voids a load or guess still under way, which could otherwise
    // overwrite the new case.
    const int generation = ++_generation;
    auto alive = _alive.guard();
    setState([&] { _busy = true; });
    const auto prefs = AppStorage::prefs();
    // Evaluated anew at each use. alive comes first because the rest reads members.
    auto current = [&] { return alive && generation == _generation && mounted(); };
    try {
      auto found = co_await openDetectiveCase(mix, DetectiveLocal(prefs).seen());
      if (current()) {
        if (!found) {
          _snack(tr(kDidNotOpen));
        } else {
          // The mix is stored only once a case has opened, so one with nothing to play is not
          // offered again next time. Saving the run lets a later visit resume it.
          if (prefs) saveGameMix(*prefs, kDetectiveSlug, mix);
          DetectiveLocal(prefs).saveFree(*found, mix);
          setState([&] {
            _case = std::move(found);
            _caseMix = mix;
            _phase = Phase::ready;
          });
          _toTop();
        }
      }
    } catch (const ApiException& e) {
      // Here 404 means that the mix has no title to offer, not that a run is gone.
      if (current()) _snack(e.status() == 404 ? tr("Nothing in this mix to play. Widen it a little.") : tr(kDidNotOpen));
    }
    // When outdated, the flag already belongs to whatever replaced this call and must not be
    // touched.
    if (current()) setState([&] { _busy = false; });
  }

  void _guess(ApiContent title) {
    // guess() reads _case without testing it, so it may start only after these checks. They also
    // stop a second guess while one is being sent.
    if (_busy || !shown() || _case->finished) return;
    base::spawn(guess(title.contentId));
  }

  base::Task<void> guess(std::int64_t id) {
    // Remembers the number without raising it: a guess continues the current case, while a reload
    // or a mix change makes it outdated.
    const int generation = _generation;
    auto alive = _alive.guard();
    // A copy, because _case may be reset while the request is out.
    const DetectiveCase before = *_case;
    auto ids = before.guessIds();
    // The whole list is sent each time: after 5 and 7, guessing 9 sends 5, 7, 9.
    ids.push_back(id);
    setState([&] { _busy = true; });
    auto current = [&] { return alive && generation == _generation && mounted(); };
    std::optional<std::string> problem;
    try {
      std::optional<DetectiveCase> next;
      // A daily case is addressed by its day, a free one by its run.
      if (before.day != 0) {
        next = co_await sendDetectiveGuesses(before.day, ids);
      } else {
        next = co_await sendDetectiveFreeGuesses(before.run.value_or(""), ids);
      }
      if (!next) problem = tr("That guess did not reach us. Try again.");
      if (next && current()) _took(*next);
    } catch (const ApiException& e) {
      // 404 means the case itself is closed, while 400 and 422 concern only this title, so the
      // player can go on with another.
      problem = e.status() == 404                         ? tr("That case is closed. Open another.")
                : e.status() == 400 || e.status() == 422 ? tr("That title cannot be compared. Try another.")
                                                         : tr("That guess did not reach us. Try again.");
    }
    // After a switch of case or mode the message would concern a board no longer shown, so it is
    // dropped with the result.
    if (!current()) co_return;
    if (problem) _snack(*problem);
    setState([&] { _busy = false; });
  }

  // Takes over the answered case and stores it where needed: free runs on the device, daily
  // guesses there only when signed out. A solved free answer is noted as seen, and openCase sends
  // that list with its next request.
  void _took(DetectiveCase next) {
    DetectiveLocal local(AppStorage::prefs());
    if (next.day == 0) {
      local.saveFree(next, _caseMix);
      if (next.solved && next.answer) local.noteSeen(next.answer->contentId);
    } else if (!_signedIn) {
      local.saveToday(next);
    }
    // Worked out before next is moved into the state, as it must not be read afterwards.
    const bool reloadStats = next.finished && next.day != 0 && _signedIn;
    setState([&] { _case = std::move(next); });
    if (reloadStats) base::spawn(_loadStats());
  }

  void _changeMix() {
    // Without this, the next visit to free play would resume the run the player has just left.
    DetectiveLocal(AppStorage::prefs()).clearFree();
    // Drops the answer to a guess or opening still on its way; it would otherwise bring the old
    // case back over the picker.
    ++_generation;
    setState([&] {
      _picking = _caseMix;
      _case.reset();
      _busy = false;
      _phase = Phase::pick;
    });
  }

  void _share(ui::Rect) {
    if (!shown()) return;
    shareGameText(context(), detectiveShareText(*_case, _caseMix));
  }

  void _signIn() { base::spawn(signIn()); }

  base::Task<void> signIn() {
    auto alive = _alive.guard();
    const bool signedIn = co_await signInFromGame(context());
    // Loads the daily case again, which also refreshes _signedIn and with it the statistics.
    if (alive && mounted() && signedIn) co_await _load(false);
  }

  void _snack(std::string text) { showAppSnackBar(context(), std::move(text), {.kind = AppSnackKind::error}); }

  std::string subtitle() const {
    if (_free) return shown() ? _caseMix.label() : tr("A new case from the titles you choose");
    // Day 41 with a date reads "Case #41 · " and then the date; without a date the number stands
    // alone.
    if (const auto* c = shown(); c && c->day != 0) {
      std::string s = trf("Case #{0}", {c->day});
      if (c->date) s += " · " + *c->date;
      return s;
    }
    return tr("One hidden title, ten guesses");
  }

  ui::Ref trailing() {
    if (_free && shown()) return GamesTextLink(tr("Change mix"), [this] { _changeMix(); });
    // A streak of 0 shows nothing, just like statistics not loaded yet.
    if (!_free && _stats && _stats->streak > 0) return GameStreak(_stats->streak);
    return nullptr;
  }

  ui::Refs content(ui::Context& cx) {
    ui::Refs out = {ui::Gap(20), ModeTabs(_free, [this](bool free) { _reload(free); }), ui::Gap(20)};
    switch (_phase) {
      case Phase::loading:
        out.push_back(LoadingSkeleton());
        break;
      case Phase::waiting:
        out.push_back(GamesProblem(tr("Today's case is still being picked. Try again in a minute."),
                                   [this] { _reload(_free); }));
        break;
      case Phase::pick:
        out.push_back(pickPanel());
        break;
      // Both phases share one branch: in the error phase shown() is null, so the problem line with
      // its retry appears.
      case Phase::ready:
      case Phase::error:
        if (shown()) {
          for (auto& r : board(cx)) out.push_back(std::move(r));
        } else {
          out.push_back(GamesProblem(tr("The game did not load."), [this] { _reload(_free); }));
        }
        break;
    }
    if (const auto* c = shown(); c && c->finished) {
      // The answer comes first, then the guesses from newest to oldest: answer 9 after guesses 5
      // and 7 gives 9, 7, 5.
      std::vector<std::int64_t> seeds;
      if (c->answer) seeds.push_back(c->answer->contentId);
      for (auto it = c->guesses.rbegin(); it != c->guesses.rend(); ++it) seeds.push_back(it->id);
      out.push_back(GamesBleed(WatchNext(std::move(seeds))));
    }
    out.push_back(ui::Gap(32));
    out.push_back(GamesHowToPlay(
        {tr("Name any film or show. Each guess shows how it compares with the hidden title: its type, year, genres, "
            "country, rating and the people in it."),
         tr("Green is the same. Amber is close: within three years, within half a point of rating, or some genres, "
            "countries or people shared. Grey is no match. An arrow points to a later year or a higher rating. You "
            "have ten guesses."),
         tr("Today's case is the same for everyone, and a new one opens at midnight, Addis Ababa time. Solve it on the "
            "day to keep your streak. Free play opens a new case from the titles you choose, as often as you like.")}));
    return out;
  }

  ui::Ref pickPanel() {
    return MixPicker({.slug = kDetectiveSlug,
                      .mix = _picking,
                      .onChanged = [this](GameMix m) { setState([&] { _picking = std::move(m); }); },
                      .minimum = 20,
                      .action = [this](ui::Context&, bool playable) {
                        // Copied into the button, so a tap opens the mix that playable was judged
                        // for, even if _picking has changed since.
                        const GameMix mix = _picking;
                        return GameButton({.label = tr("Open a case"),
                                           .leading = kShuffle,
                                           .onTap = playable && !_busy ? std::function<void()>([this, mix] {
                                             _openCase(mix);
                                           })
                                                                       : nullptr,
                                           .key = ui::Key("detective-open")});
                      },
                      .inset = 0});
  }

  // Needs a case: content() calls it only after shown() has found one. Finished cases get the
  // answer and follow-up buttons, open ones the guess box, and both list the guesses made.
  ui::Refs board(ui::Context& cx) {
    const DetectiveCase& c = *_case;
    const AppColors& colors = AppColors::of(cx);
    ui::Refs out;
    const auto n = static_cast<std::int64_t>(c.guesses.size());
    if (c.finished && c.answer) {
      // Not solved is tested first, so a case lost after one guess is not announced as solved on
      // the first.
      const std::string line = !c.solved  ? tr("Not this time. It was")
                               : n == 1   ? tr("Solved on the first guess!")
                                          : trf("Solved in {0} guesses.", {n});
      out.push_back(GameAnswer(*c.answer, line, c.solved));
      out.push_back(ui::Gap(12));
      ui::Ref second = c.day != 0 ? GameButton({.label = tr("Free play"),
                                                .leading = kShuffle,
                                                .onTap = [this] { _reload(true); },
                                                .look = GameButtonLook::plain})
                                  : GameButton({.label = tr("Next case"),
                                                .leading = kShuffle,
                                                .onTap = _busy ? std::function<void()>()
                                                               : [this] { _openCase(_caseMix); },
                                                .look = GameButtonLook::plain,
                                                .key = ui::Key("detective-next")});
      out.push_back(ui::Wrap(
          {.spacing = 8, .runSpacing = 8},
          {GameShareButton(tr("Share result"), [this](ui::Rect r) { _share(r); }, GameButtonLook::accent), second}));
      if (c.day != 0) {
        out.push_back(ui::Gap(12));
        // Its button loads the daily case anew once the next one is due.
        out.push_back(GamesNextDaily({.atMs = c.nextAtMs,
                                      .lead = tr("The next case opens in "),
                                      .ready = tr("Today's case is ready."),
                                      .onPlay = [this] { _reload(false); }}));
        if (!_signedIn) {
          out.push_back(ui::Gap(8));
          out.push_back(GamesSignInLine("", tr(" to keep a streak of cases solved, on every device."),
                                        [this] { _signIn(); }));
        }
      }
    } else if (!c.finished) {
      out.push_back(GuessBox({.busy = _busy,
                              .exclude = c.guessIds(),
                              .onPick = [this](ApiContent t) { _guess(std::move(t)); },
                              .hint = tr("Name a film or show"),
                              .below = true,
                              .search = [](std::string q, int limit) { return fetchSearch(std::move(q), limit); }}));
      out.push_back(ui::Gap(8));
      // With a maximum of 10 and 3 guesses made this reads "7 of 10 guesses left"; before the
      // first guess it explains the game instead.
      const std::string left = n == 0 ? tr("Name any film or show. Each guess shows how close it is to the hidden title.")
                                      : trf("{0} of {1} guesses left", {c.max - n, c.max});
      out.push_back(ui::Padding({.left = 4, .right = 4},
                                ui::Text(left, {.style = AppTypography::body(12, {.color = colors.mutedText})})));
    }
    if (!c.guesses.empty()) {
      out.push_back(ui::Gap(20));
      out.push_back(DetectiveRows(c.guesses));
    }
    // Shown only after the daily case ends. The figures may arrive later than the board, and their
    // own setState then adds the panel.
    if (c.finished && c.day != 0 && _stats) {
      out.push_back(ui::Gap(32));
      out.push_back(GamesHeading(tr("Your stats")));
      out.push_back(ui::Gap(12));
      out.push_back(GuessStatsPanel(*_stats));
    }
    return out;
  }

  Phase _phase = Phase::loading;
  bool _free = false;
  std::optional<DetectiveCase> _case;
  // The mix the current free case was opened with. It is kept apart from _picking, which changes
  // with every touch in the picker and counts only once a case is opened.
  GameMix _caseMix;
  GameMix _picking;
  // True while a guess or an opening is out; it blocks both.
  bool _busy = false;
  bool _signedIn = false;
  std::optional<GuessStats> _stats;
  // Raised by each load, opening and mix change, never lowered, so an older number cannot become
  // current again.
  int _generation = 0;
  ui::ScrollController _scroll;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> ScreenView::createState() const { return std::make_unique<ScreenState>(); }

}  // namespace

ui::Ref DetectiveScreen(bool freePlay) { return ui::make<ScreenView>(freePlay); }

}  // namespace bl
