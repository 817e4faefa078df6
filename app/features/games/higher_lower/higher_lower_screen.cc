/*
 * Runs the rating game from choosing a mix to the final score, on one screen whose phase decides
 * what is drawn. A deal fills a deck, and an index walks along it: the card at the index shows its
 * rating, and the one after it is asked about. An answer starts a count-up, then judging, then a
 * pause that either moves the index on or ends the round, while more cards are fetched in the
 * background. Work that waits takes note of the generation and checks it afterwards, so a new deal
 * or a change of mix makes older work drop its result.
 */
#include "features/games/higher_lower/higher_lower_screen.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "core/api/api_exception.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "features/games/data/higher_lower_api.h"
#include "features/games/game_actions.h"
#include "features/games/games_ui.h"
#include "features/games/higher_lower/higher_lower_views.h"
#include "features/games/mix_picker.h"
#include "features/games/watch_next.h"
#include "features/shell/desktop_shell.h"
#include "platform/prefs/prefs.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/curves.h"
#include "ui/animation/transitions.h"
#include "ui/focus/focus.h"
#include "ui/image/image_provider.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

// Rounds before printing, because printf alone would round the exact binary value: 7.25 becomes
// 72.5, then 73, and shows 7.3, where "%.1f" by itself commonly gives 7.2.
std::string higherLowerRating(double rating) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::round(rating * 10) / 10);
  return text;
}

namespace {

using namespace higher_lower;

enum class Guess { higher, lower };
// A round goes from start through dealing and play to over. A failed or too small deal falls back
// to start; from over, the player can deal again or return to start.
enum class Phase { start, dealing, play, over };

const IconData kSliders = {AppIcons::detail::path("M4 7H14"),        AppIcons::detail::path("M18 7H20"),
                           AppIcons::detail::circle("16", "7", "2"), AppIcons::detail::path("M4 17H6"),
                           AppIcons::detail::path("M10 17H20"),      AppIcons::detail::circle("8", "17", "2")};

class ScreenView : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ScreenState : public ui::AnimatedState<ScreenView> {
 public:
  void initState() override {
    // The 650 ms must match the delay in _answer, so that the verdict comes when the number has
    // finished counting.
    _count = ui::AnimationController::make({.durationMs = 650, .vsync = vsync()});
    // Storage may be missing, and then the game runs with default mix and best score and saves
    // nothing; every later use of _prefs is guarded the same way.
    _prefs = AppStorage::prefs();
    if (_prefs) {
      _mix = readGameMix(*_prefs, kHigherLowerSlug);
      _best = readHigherLowerBest(*_prefs);
    }
    _ready = true;
  }
  // Covers the timer only. Suspended coroutines are covered by the alive guard they took.
  void dispose() override { _pause.cancel(); }

  ui::Ref build(ui::Context& cx) override {
    return ui::Focus(
        {.autofocus = true, .debugLabel = "higher-lower", .onKey = [this](const ui::KeyEvent& e) { return _key(e); }},
        GamesPage({.title = tr("Higher or Lower"),
                   .subtitle = _phase == Phase::start
                                   ? tr("Is the next title rated higher or lower? Keep the streak going.")
                                   : _mix.label(),
                   .trailing = trailing(cx),
                   .maxWidth = 896,
                   .children = body(cx),
                   .scroll = &_scroll}));
  }

 private:
  // Both give null past the end of the deck. The pointers go straight into _deck, so they must not
  // be kept across anything that can add cards to it.
  const DeckCard* known() const { return _index < _deck.size() ? &_deck[_index] : nullptr; }
  const DeckCard* asked() const { return _index + 1 < _deck.size() ? &_deck[_index + 1] : nullptr; }

  ui::KeyResult _key(const ui::KeyEvent& e) {
    const auto& m = e.modifiers;
    // Key releases and combinations with a modifier are passed on, so shortcuts that use the
    // arrows keep working. A press during the count-up still reports handled, though _answer
    // ignores it.
    if (!e.down || _phase != Phase::play || m.meta || m.control || m.alt || m.shift) return ui::KeyResult::ignored;
    if (e.key == "Up") {
      _answer(Guess::higher);
      return ui::KeyResult::handled;
    }
    if (e.key == "Down") {
      _answer(Guess::lower);
      return ui::KeyResult::handled;
    }
    return ui::KeyResult::ignored;
  }

  void _toTop() {
    if (_scroll.hasClients()) _scroll.jumpTo(0);
  }

  void _begin() { base::spawn(begin()); }

  base::Task<void> begin() {
    // A new number makes deals, judgements and top-ups of the previous round stale at once, before
    // anything is awaited.
    const int run = ++_generation;
    // Copied because the coroutine suspends below; the deal uses the mix as it was when Start was
    // pressed.
    const GameMix mix = _mix;
    _pause.cancel();
    // exchange returns the old flag while setting it, so the warm-up is started once per screen
    // and not again on "Play again".
    if (!std::exchange(_runTextWarmed, true)) {
      const ui::MediaData& media = ui::MediaQuery::of(context());
      base::spawn(higher_lower::warmUpRunText(media.textScaleFactor, media.devicePixelRatio));
    }
    setState([&] {
      _phase = Phase::dealing;
      _deckEnd = false;
      // Lets go of a top-up left from the last round. Its waiters hold their own pointer to the
      // event and are still released.
      _topUp.reset();
    });
    _toTop();
    if (_prefs) saveGameMix(*_prefs, kHigherLowerSlug, mix);
    auto alive = _alive.guard();
    bool failed = false;
    try {
      auto deck = co_await dealHigherLower(mix, {});
      // Needed before any member is touched: the screen may have closed, or another deal may have
      // begun, during the wait.
      if (!alive || run != _generation) co_return;
      // A round needs one card to show and one to ask about. The old deck is left alone here and
      // replaced only by a usable one.
      if (deck.size() < 2) {
        showAppSnackBar(context(), tr("Too few titles in this mix have a rating. Widen it a little."),
                        {.kind = AppSnackKind::error});
        setState([&] { _phase = Phase::start; });
        co_return;
      }
      setState([&] {
        _deck = std::move(deck);
        _index = 0;
        _streak = 0;
        _guess.reset();
        _verdict.reset();
        _newBest = _exhausted = _stalled = false;
        _phase = Phase::play;
      });
      _preload();
    } catch (const ApiException&) {
      failed = true;
    } catch (const base::JsonTypeError&) {
      failed = true;  // a mistyped answer fails the deal the same way, not the screen
    }
    // A stale failure is dropped silently; otherwise it would throw a newer round back to the
    // start.
    if (failed && alive && run == _generation) {
      showAppSnackBar(context(), tr("The game did not load. Try again."), {.kind = AppSnackKind::error});
      setState([&] { _phase = Phase::start; });
    }
  }

  void _answer(Guess guess) {
    // The _guess test makes the first answer final: a second press or tap before the next pair is
    // ignored. With no card to ask about, as while stalled, there is nothing to answer.
    if (_phase != Phase::play || _guess || !known() || !asked()) return;
    const int run = _generation;
    setState([&] { _guess = guess; });
    // With animations turned off, the count jumps to its end, so the full rating shows, and
    // judging follows without the wait.
    if (ui::MediaQuery::of(context()).disableAnimations) {
      _count->setValue(1);
      judge(run);
      return;
    }
    _count->forward(0);
    auto alive = _alive.guard();
    base::spawn(base::launch([this, alive, run]() -> base::Task<void> {
      co_await base::delay(650);
      if (alive) judge(run);
    }));
  }

  // Expects _guess to be set, which _answer does before either path leads here.
  void judge(int run) {
    if (run != _generation || !mounted() || !known() || !asked()) return;
    const double was = known()->rating, now = asked()->rating;
    // Equal ratings make both answers right: after a 7.4, another 7.4 is higher as well as lower.
    const bool right = *_guess == Guess::higher ? now >= was : now <= was;
    const std::int64_t streak = right ? _streak + 1 : _streak;
    const bool beats = streak > _best;
    setState([&] {
      _verdict = right;
      _streak = streak;
      if (beats) {
        _best = streak;
        _newBest = true;
      }
    });
    // Saved as soon as it is beaten, so leaving in the middle of a streak doesn't lose the record.
    if (beats && _prefs) saveHigherLowerBest(*_prefs, streak);
    // A miss stays on screen twice as long as a hit, 1400 against 700 ms, before the round ends.
    _pause = base::Timer::once(right ? 700 : 1400, [this, run, right] {
      if (run != _generation || !mounted()) return;
      if (!right) return _finish();
      // The asked card becomes the known one simply by moving the index. Guess and verdict are
      // cleared in the same step, so the new pair is never drawn with the old result.
      setState([&] {
        ++_index;
        _guess.reset();
        _verdict.reset();
      });
      // Counts the cards after the new pair: 20 cards at index 13 leave 5, which starts a top-up.
      // The cast to signed matters at the end, where index 19 gives -1 and an unsigned value would
      // wrap to a huge one.
      if (std::int64_t(_deck.size()) - std::int64_t(_index) - 2 <= 5) base::spawn(_more());
      base::spawn(_next());
    });
  }

  // Leaves _guess, _verdict and the index in place, since over() draws the missed pair from them.
  void _finish() {
    setState([&] { _phase = Phase::over; });
    _toTop();
  }

  // Settles what follows a right answer: a card is ready, the mix is used up, or the fetch brought
  // none. Only the last case stalls, and the retry in the waiting panel runs this again.
  base::Task<void> _next() {
    const int run = _generation;
    auto alive = _alive.guard();
    setState([&] { _stalled = false; });
    if (!asked()) co_await _more();
    if (!alive || run != _generation) co_return;
    if (asked()) {
      _preload();
    } else if (_deckEnd) {
      setState([&] { _exhausted = true; });
      _finish();
    } else {
      setState([&] { _stalled = true; });
    }
  }

  // At most one top-up runs; a second caller waits for the same one.
  base::Task<void> _more() {
    if (_deckEnd) co_return;
    if (!_topUp) {
      _topUp = std::make_shared<base::Event>();
      base::spawn(topUp(_generation, _topUp));
    }
    // Takes its own reference, because topUp clears _topUp before it signals, and the event must
    // live until the wait is over.
    auto pending = _topUp;
    co_await pending->wait();
  }

  // Sends the ids of all cards held so far with the request. An empty answer marks the end of the
  // deck; an exception leaves _deckEnd false, so a later call asks again.
  base::Task<void> topUp(int run, std::shared_ptr<base::Event> done) {
    auto alive = _alive.guard();
    std::vector<std::int64_t> ids;
    for (const auto& card : _deck) ids.push_back(card.card.contentId);
    try {
      auto more = co_await dealHigherLower(_mix, std::move(ids));
      if (alive && run == _generation) {
        if (more.empty()) {
          _deckEnd = true;
        } else {
          setState([&] { _deck.insert(_deck.end(), more.begin(), more.end()); });
        }
      }
    } catch (...) {
    }
    // Cleared before the signal, so a waiter that calls _more again starts a new request. The
    // comparison protects an event that belongs to a newer round.
    if (alive && run == _generation && _topUp == done) _topUp.reset();
    // Signalled on every path, after a failure or a stale round too; otherwise coroutines waiting
    // in _more would hang.
    done->set();
  }

  // Loads the posters of up to three cards after the known one: index 4 asks for 5, 6 and 7. The
  // width is zero until a pair has been laid out, and without it no size can be chosen.
  void _preload() {
    if (_paintedWidth <= 0) return;
    for (std::size_t i = _index + 1; i < _deck.size() && i <= _index + 3; ++i) {
      if (_deck[i].card.poster.empty()) continue;
      auto source = cdnProvider(_deck[i].card.poster, CdnBucket::w320, _paintedWidth);
      const ui::DecodeSize size{.width = cdnDecodeWidth(CdnBucket::w320, _paintedWidth)};
      base::spawn(base::launch([source, size]() -> base::Task<void> {
        // A poster that fails to load ahead of time must not disturb the round, so the error ends
        // here.
        try {
          co_await ui::loadImage(source, size);
        } catch (...) {
        }
      }));
    }
  }

  void _changeMix() {
    // Makes a pending verdict, top-up or deal stale, so that none of them can pull the player out
    // of the start phase.
    ++_generation;
    _pause.cancel();
    setState([&] { _phase = Phase::start; });
    _toTop();
  }

  // Walks back from the asked card, newest first, up to six: index 7 in a deck of 20 gives cards 8
  // down to 3. The min keeps it inside the deck when the round ended with no card left to ask.
  std::vector<std::int64_t> _seeds() const {
    std::vector<std::int64_t> seeds;
    for (std::size_t i = std::min(_deck.size(), _index + 2); i > 0 && seeds.size() < 6; --i) {
      seeds.push_back(_deck[i - 1].card.contentId);
    }
    return seeds;
  }

  void _share(ui::Context& cx) {
    shareGameText(cx, higherLowerShareText(_mix, _streak));
  }

  ui::Ref trailing(ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    if (_phase == Phase::start) return _best > 0 ? GameChip(trf("Best {0}", {_best})) : nullptr;
    if (_phase != Phase::play) return nullptr;
    ui::Refs column = {GameStreak(_streak, trf("Streak {0}", {_streak}))};
    if (_best > 0)
      column.push_back(ui::Text(trf("Best {0}", {_best}), {.style = AppTypography::body(11, {.color = c.mutedText})}));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::end, .mainAxisSize = ui::MainAxisSize::min, .spacing = 4},
                      std::move(column));
  }

  ui::Refs body(ui::Context& cx) {
    switch (_phase) {
      case Phase::start:
        if (!_ready) return {};
        return {GamesBleed(MixPicker(
            {.slug = kHigherLowerSlug,
             .mix = _mix,
             .onChanged = [this](GameMix m) { setState([&] { _mix = m; }); },
             .minimum = 30,
             .action =
                 [this](ui::Context&, bool playable) {
                   // A null onTap leaves the button without an action while the picker reports
                   // that the mix can't be played.
                   return GameButton({.label = tr("Start"),
                                      .leading = AppIcons::play,
                                      .onTap = playable ? std::function<void()>([this] { _begin(); }) : nullptr,
                                      .key = ui::Key("hl-start")});
                 },
             .inset = 16}))};
      case Phase::dealing:
        return {Dealing()};
      case Phase::play:
        return {play(cx)};
      case Phase::over:
        return over(cx);
    }
    return {};
  }

  ui::Ref play(ui::Context& cx) {
    if (!known()) return Dealing();
    const AppColors& c = AppColors::of(cx);
    ui::Ref pair = PairFrame([this](ui::Context& cx, double column, double gap) {
      // Logical width times pixel ratio: a 300 wide column at ratio 2 gives 600 device pixels. It
      // is stored without setState because this runs during a build, and _preload reads it later.
      _paintedWidth = column * ui::MediaQuery::of(cx).devicePixelRatio;
      const DeckCard k = *known();
      const std::string rated = higherLowerRating(k.rating);
      // The keys hold role and content id, so a new card gets a fresh slide-in, while a rebuild
      // for the same card keeps its place and doesn't slide again.
      ui::Ref left = SlideIn(
          Side(k, _paintedWidth, RatingBox(tr("Rated"), rated, trf("Rated {0}", {rated}), std::nullopt), std::nullopt),
          false, ui::Key("known-" + std::to_string(k.card.contentId)));
      ui::Ref right = asked() ? askedSide(*asked()) : Waiting(_stalled, [this] { base::spawn(_next()); });
      return ui::Row({.crossAxis = ui::CrossAxisAlignment::start, .spacing = gap},
                     {ui::Expanded(left), ui::Expanded(right)});
    });
    if (!DesktopShell::of(cx)) return pair;
    return ui::Column({.spacing = 16}, {pair, ui::Text(tr("↑ higher, ↓ lower"),
                                                       {.style = AppTypography::body(12, {.color = c.mutedText})})});
  }

  ui::Ref askedSide(const DeckCard& a) {
    ui::Ref bottom;
    if (!_guess) {
      bottom = AnswerButtons(
          a.card.title, [this] { _answer(Guess::higher); }, [this] { _answer(Guess::lower); });
    } else {
      const auto count = _count;
      const std::optional<bool> verdict = _verdict;
      // The builder holds copies of the card and verdict, not references into _deck, whose cards
      // may move in memory when a top-up adds more.
      bottom = ui::AnimatedBuilder(count, [count, verdict, a](ui::Context&, const ui::Ref&) {
        const double shown = a.rating * ui::Curves::easeOutCubic(count->value());
        const std::string label = !verdict ? tr("Rated") : tr(*verdict ? "Right" : "Wrong");
        // Until the verdict is in, the spoken text leaves out the number, so a screen reader isn't
        // given half-counted ratings. Afterwards it names the title and its true rating.
        const std::string spoken = !verdict ? tr("Rated")
                                            : trf(*verdict ? "Right: {0} is rated {1}." : "Wrong: {0} is rated {1}.",
                                                  {a.card.title, higherLowerRating(a.rating)});
        return RatingBox(label, higherLowerRating(shown), spoken, verdict);
      });
    }
    return SlideIn(Side(a, _paintedWidth, bottom, _verdict), true,
                   ui::Key("asked-" + std::to_string(a.card.contentId)));
  }

  ui::Refs over(ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs figures = {Figure(tr("Streak"), _streak, 48), Figure(tr("Best"), _best, 30)};
    if (_newBest) figures.push_back(GameChip(tr("New best"), true));
    ui::Refs out = {ui::Row({.crossAxis = ui::CrossAxisAlignment::end, .spacing = 24}, std::move(figures)),
                    ui::Gap(24)};
    // A round that ended because the mix ran out has no missed pair, so this note takes its place.
    if (_exhausted) {
      out.push_back(ui::Text(tr("That was every title in this mix. Widen it to keep going."),
                             {.style = AppTypography::body(14, {.color = c.text})}));
    } else if (known() && asked()) {
      const std::string note = _guess == Guess::lower ? tr("You said lower") : tr("You said higher");
      out.push_back(
          ui::Semantics({.label = tr("The pair you missed"), .container = true},
                        ui::ConstrainedBox(ui::Constraints{0, 576, 0, ui::kInfinity},
                                           ui::Column({Missed(*known(), std::nullopt), Missed(*asked(), note)}))));
    }
    out.push_back(ui::Gap(24));
    out.push_back(
        ui::Wrap({.spacing = 12, .runSpacing = 12},
                 {GameButton({.label = tr("Play again"), .leading = AppIcons::play, .onTap = [this] { _begin(); }}),
                  GameButton({.label = tr("Change mix"),
                              .leading = kSliders,
                              .onTap = [this] { _changeMix(); },
                              .look = GameButtonLook::plain}),
                  GameShareButton(tr("Share"), [this, &cx](ui::Rect) { _share(cx); })}));
    out.push_back(ui::Gap(40));
    out.push_back(GamesBleed(WatchNext(_seeds())));
    return out;
  }

  Phase _phase = Phase::start;
  bool _ready = false;
  bool _runTextWarmed = false;
  GameMix _mix;
  std::int64_t _best = 0;
  std::vector<DeckCard> _deck;
  // Position of the known card in _deck; the asked card is the next one.
  std::size_t _index = 0;
  std::int64_t _streak = 0;
  std::optional<Guess> _guess;
  std::optional<bool> _verdict;
  bool _newBest = false, _exhausted = false, _stalled = false, _deckEnd = false;
  // Set while a top-up is running; its event releases everyone waiting for those cards.
  std::shared_ptr<base::Event> _topUp;
  // Identity of the current round, raised by begin() and _changeMix().
  int _generation = 0;
  base::Timer _pause;
  // Width of one card in device pixels, used for drawing and for loading ahead alike.
  double _paintedWidth = 0;
  std::shared_ptr<ui::AnimationController> _count;
  ui::ScrollController _scroll;
  std::shared_ptr<platform::Prefs> _prefs;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> ScreenView::createState() const { return std::make_unique<ScreenState>(); }

}  // namespace

ui::Ref HigherLowerScreen() { return ui::make<ScreenView>(); }

}  // namespace bl
