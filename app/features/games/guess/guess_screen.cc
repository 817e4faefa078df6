/*
 * Runs the screen of one guessing game from load to result. _load asks GuessPlayer for a puzzle
 * and puts it on show; send posts a guess together with the ones before it and passes the judged
 * puzzle to _took, which notes it on the device where needed and shows it. _phase decides what
 * build draws, and shown() gives the puzzle only while that phase is ready. Each load and each
 * switch to the setup panel raises _generation, so answers to older requests are dropped.
 * Statistics and archive come separately through _refreshSide and do not hold up the board.
 */
#include "features/games/guess/guess_screen.h"

#include <algorithm>

#include "base/async/alive.h"
#include "core/api/api_exception.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/skeleton.h"
#include "features/auth/auth_service.h"
#include "features/games/data/guess_api.h"
#include "features/games/detective/detective_views.h"
#include "features/games/game_actions.h"
#include "features/games/games_ui.h"
#include "features/games/guess/clip_stage.h"
#include "features/games/guess/guess_player.h"
#include "features/games/guess/guess_stage.h"
#include "features/games/guess/guess_views.h"
#include "features/games/guess_box.h"
#include "features/games/mix_picker.h"
#include "features/games/watch_next.h"
#include "platform/prefs/prefs.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

using namespace guess;

// waiting is a failed load of today's puzzle that looks like the service not having it yet; error
// covers the other failures. setup is free play's mix picker, with no puzzle held.
enum class Phase { loading, ready, error, waiting, setup };

class ScreenView : public ui::StatefulView {
 public:
  explicit ScreenView(GuessingGame game) : game(game) {}
  const GuessingGame game;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ScreenState : public ui::State<ScreenView> {
 public:
  void initState() override {
    _player = std::make_shared<GuessPlayer>(view().game);
    if (const auto prefs = AppStorage::prefs()) _mix = readGameMix(*prefs, slug(view().game));
    _reload({});
  }

  ui::Ref build(ui::Context& cx) override {
    return GamesPage({.title = title(view().game),
                      .subtitle = subtitle(),
                      .trailing = trailing(),
                      .maxWidth = 800,
                      .children = content(cx),
                      .scroll = &_scroll});
  }

 private:
  bool scene() const { return view().game == GuessingGame::scene; }
  // While a new puzzle loads, or after a failure, _puzzle may still hold the old one, so code
  // outside the ready board asks here first. The pointer goes into _puzzle and must not be kept
  // across a change of it.
  const GuessGame* shown() const { return _phase == Phase::ready && _puzzle ? &*_puzzle : nullptr; }

  void _reload(std::optional<std::int64_t> day, bool practice = false) { base::spawn(_load(day, practice)); }

  base::Task<void> _load(std::optional<std::int64_t> day, bool practice) {
    // A later load makes this number stale: if load 4 is still waiting when a tab starts load 5,
    // its answer finds 4 != 5 and is thrown away.
    const int generation = ++_generation;
    auto alive = _alive.guard();
    _day = day;
    // Read afresh at each load and held until the next, so one puzzle's saves and statistics
    // follow the same answer.
    _signedIn = AuthService::instance().user() != nullptr;
    setState([&] {
      _phase = Phase::loading;
      _practice = practice;
      // A guess dropped by a newer generation returns without clearing _sending, so it is cleared
      // here; otherwise the new puzzle would take no guesses.
      _sending = false;
    });
    // The first load starts from initState, when no scroll view may be attached yet; later ones,
    // such as a day opened from the archive, go back to the top.
    if (_scroll.hasClients()) _scroll.jumpTo(0);
    // alive comes first: once the state is gone, the other two tests would read freed members.
    auto current = [&] { return alive && generation == _generation && mounted(); };
    const auto player = _player;
    try {
      auto found = co_await player->load(day, _signedIn, _mix, practice);
      if (!current()) co_return;
      if (!found) {
        setState([&] { _phase = Phase::error; });
        co_return;
      }
      const bool daily = found->day != 0;
      setState([&] {
        _show(std::move(*found));
        _phase = Phase::ready;
      });
      if (daily) base::spawn(_refreshSide());
    } catch (const ApiException& e) {
      if (!current()) co_return;
      // Only today's puzzle can be waiting: a 503 for an archive day or a deal is a plain error,
      // whose retry repeats the same request.
      const bool waiting = !day && !practice && (e.status() == 503 || e.failure() == ApiFailure::server);
      setState([&] { _phase = waiting ? Phase::waiting : Phase::error; });
    } catch (const std::exception&) {
      // A malformed answer is this game's failure, with a retry.
      if (current()) setState([&] { _phase = Phase::error; });
    }
  }

  // The frame on show: the last try's of a finished puzzle, else the newest sent.
  void _show(GuessGame puzzle) {
    const auto frames = std::int64_t(puzzle.frames.size());
    // Finished with tries {0, 77}, a puzzle opens on index 1, the second try's frame; unfinished
    // with three frames, it opens on index 2.
    const std::int64_t at = puzzle.finished ? std::int64_t(puzzle.tries.size()) - 1 : frames - 1;
    // With no frames the inner max keeps the upper bound at 0, since std::clamp needs it no lower
    // than the lower bound, and _frame becomes 0.
    _frame = int(std::clamp<std::int64_t>(at, 0, std::max<std::int64_t>(frames - 1, 0)));
    _puzzle = std::move(puzzle);
  }

  base::Task<void> _refreshSide() {
    auto alive = _alive.guard();
    const auto player = _player;
    // _archive goes along as a fallback: side starts from it and returns its days when the archive
    // cannot be fetched.
    auto side = co_await player->side(_signedIn, _archive);
    if (!alive || !mounted()) co_return;
    setState([&] {
      if (side.stats) _stats = std::move(side.stats);
      _archive = std::move(side.archive);
    });
  }

  void _guess(std::int64_t id) {
    // A second tap while a guess is on its way is dropped, so two quick skips send one request.
    // send relies on these tests when it dereferences _puzzle.
    if (_sending || !shown() || _puzzle->finished) return;
    base::spawn(send(id));
  }

  base::Task<void> send(std::int64_t id) {
    const int generation = _generation;
    auto alive = _alive.guard();
    // A copy, because _puzzle may be replaced or reset while the request is out.
    const GuessGame before = *_puzzle;
    auto ids = before.guessIds();
    // The whole list is judged each time, not the single guess: after {102, 0} a skip sends {102,
    // 0, 0}, 0 being the id of a skip.
    ids.push_back(id);
    setState([&] { _sending = true; });
    auto current = [&] { return alive && generation == _generation && mounted(); };
    std::optional<std::string> problem;
    try {
      std::optional<GuessGame> next;
      if (before.day != 0) {
        next = co_await sendGuesses(before.day, ids, before.game);
      } else {
        next = co_await sendPracticeGuesses(before.token.value_or(""), ids, before.game);
      }
      if (!next) problem = tr("That guess did not reach us. Try again.");
      if (next && current()) _took(std::move(*next));
    } catch (const ApiException& e) {
      problem = e.status() == 404 ? tr("That puzzle is closed. Deal another.")
                                  : tr("That guess did not reach us. Try again.");
    } catch (const std::exception&) {
      problem = tr("That guess did not reach us. Try again.");
    }
    if (!current()) co_return;
    if (problem) _snack(*problem);
    setState([&] { _sending = false; });
  }

  void _took(GuessGame next) {
    // Only a signed-out viewer's day is kept on the device, where GuessPlayer::load finds it
    // again. This must run before next is moved below.
    if (next.day != 0 && !_signedIn) _player->plays().save(next.day, next);
    // Noted once finished, so that later deals pass it along with the seen answers.
    if (next.day == 0 && next.finished && next.answer) _player->plays().notePractice(next.answer->contentId);
    const bool finishedDay = next.finished && next.day != 0;
    setState([&] { _show(std::move(next)); });
    if (finishedDay) base::spawn(_refreshSide());
  }

  void _deal() {
    // The picker's onChanged only updates _mix; the choice is written to the preferences here,
    // just before the deal uses it.
    if (const auto prefs = AppStorage::prefs()) saveGameMix(*prefs, slug(view().game), _mix);
    _reload({}, true);
  }

  void _toSetup() {
    // Without this, a load or guess still on its way could come back and cover the picker with its
    // puzzle.
    ++_generation;
    setState([&] {
      _practice = true;
      _puzzle.reset();
      _phase = Phase::setup;
    });
  }

  void _share(ui::Rect) {
    if (!shown()) return;
    shareGameText(context(), guessShareText(*_puzzle, _mix));
  }

  void _signIn() { base::spawn(signIn()); }

  base::Task<void> signIn() {
    auto alive = _alive.guard();
    const bool signedIn = co_await signInFromGame(context());
    // Loads today's puzzle whichever day was open. _load reads the user again, so the kept guesses
    // on the device are no longer sent.
    if (alive && mounted() && signedIn) co_await _load(std::nullopt, false);
  }

  void _snack(std::string text) { showAppSnackBar(context(), std::move(text), {.kind = AppSnackKind::error}); }

  std::optional<std::string> subtitle() const {
    if (_practice) return shown() ? _mix.label() : tr("A new puzzle from the titles you choose");
    if (const auto* p = shown(); p && p->day != 0) {
      std::string s = trf("#{0}", {p->day});
      if (p->date) s += " · " + *p->date;
      return s;
    }
    return scene() ? tr("Name it from the first seconds") : tr("Name it from six frames");
  }

  ui::Ref trailing() {
    if (_practice && shown()) return GamesTextLink(tr("Change mix"), [this] { _toSetup(); });
    if (!_practice && _stats && _stats->streak > 0) return GameStreak(_stats->streak);
    return nullptr;
  }

  ui::Refs content(ui::Context& cx) {
    // Free play goes to the picker first and loads nothing until a deal; the other tab loads
    // today's puzzle, which also turns _practice off.
    ui::Refs out = {ui::Gap(20), PlayTabs(view().game, _practice, [this](bool free) {
                      if (free) {
                        _toSetup();
                      } else {
                        _reload({});
                      }
                    }),
                    ui::Gap(20)};
    switch (_phase) {
      case Phase::loading:
        out.push_back(ui::AspectRatio(16.0 / 9.0, ui::make<Skeleton>(std::nullopt, std::nullopt, 12)));
        break;
      case Phase::waiting:
        out.push_back(GamesProblem(scene() ? tr("Today's scene is not ready yet.") : tr("Today's film is not ready yet."),
                                   [this] { _reload({}); }));
        break;
      case Phase::setup:
        out.push_back(setupPanel());
        break;
      case Phase::error:
        out.push_back(GamesProblem(tr("The game did not load."), [this] { _reload(_day, _practice); }));
        break;
      case Phase::ready:
        for (auto& r : board(cx)) out.push_back(std::move(r));
        break;
    }
    if (const auto* p = shown(); p && p->finished) {
      std::vector<std::int64_t> seeds;
      if (p->answer) seeds.push_back(p->answer->contentId);
      out.push_back(GamesBleed(WatchNext(std::move(seeds))));
    }
    // An archive already fetched stays on show while a day loads or fails, so another day can be
    // opened. The day passed is 0 when no puzzle is shown.
    if (!_practice && !_archive.empty() && _phase != Phase::setup) {
      out.push_back(ui::Gap(32));
      out.push_back(GamesHeading(tr("Earlier days")));
      out.push_back(ui::Gap(12));
      out.push_back(ArchiveList(_archive, shown() ? shown()->day : 0, [this](std::int64_t d) { _reload(d); }));
    }
    out.push_back(ui::Gap(32));
    out.push_back(GamesHowToPlay(rules()));
    return out;
  }

  std::vector<std::string> rules() const {
    std::vector<std::string> out;
    if (scene()) {
      out.push_back(tr("Play the first second of a scene and name the film or show it comes from. Each wrong guess "
                       "or skip opens more of it: 1, 2, 4, 7, 11 and then 16 seconds."));
    } else {
      out.push_back(tr("Name the film or show from one frame. Each wrong guess or skip shows another frame, the "
                       "hardest first; you have six tries."));
    }
    out.push_back(tr("Hints come from the fourth guess: the year, then the genres, then one star."));
    out.push_back(tr("Today's puzzle is the same for everyone, and a new one opens at midnight, Addis Ababa time. "
                     "Earlier days can be played from the archive; they do not count for the streak."));
    return out;
  }

  ui::Ref setupPanel() {
    return MixPicker({.slug = slug(view().game),
                      .mix = _mix,
                      .onChanged = [this](GameMix m) { setState([&] { _mix = std::move(m); }); },
                      .action = [this](ui::Context&, bool playable) {
                        return GameButton({.label = tr("Deal a puzzle"),
                                           .onTap = playable ? std::function<void()>([this] { _deal(); }) : nullptr,
                                           .key = ui::Key("guess-deal")});
                      },
                      .inset = 0});
  }

  ui::Ref stage() {
    const GuessGame& p = *_puzzle;
    if (scene()) {
      // The key joins day and token, as in "clip-9-" or "clip-0-tok", so it stays the same through
      // a puzzle's guesses and changes with another puzzle.
      return ClipStage({.clip = p.clip.value_or(""), .still = p.still, .openSeconds = p.seconds, .finished = p.finished},
                       ui::Key("clip-" + std::to_string(p.day) + "-" + p.token.value_or("")));
    }
    return GuessStage({.frames = p.frames, .current = _frame, .total = p.max, .onSelect = [this](int i) {
                         setState([&] { _frame = i; });
                       }});
  }

  ui::Refs board(ui::Context& cx) {
    const GuessGame& p = *_puzzle;
    const AppColors& colors = AppColors::of(cx);
    ui::Refs out = {stage(), ui::Gap(16)};
    const auto n = std::int64_t(p.tries.size());
    // A finished puzzle without an answer takes neither branch, so it shows no result and no guess
    // box.
    if (p.finished && p.answer) {
      out.push_back(GameAnswer(*p.answer, guessResultLine(p), p.solved));
      out.push_back(ui::Gap(12));
      ui::Ref second = p.day != 0 ? GameButton({.label = tr("Free play"),
                                                .onTap = [this] { _toSetup(); },
                                                .look = GameButtonLook::plain})
                                  : GameButton({.label = tr("Next puzzle"),
                                                .onTap = [this] { _reload({}, true); },
                                                .look = GameButtonLook::plain,
                                                .key = ui::Key("guess-next")});
      out.push_back(ui::Wrap(
          {.spacing = 8, .runSpacing = 8},
          {GameShareButton(tr("Share result"), [this](ui::Rect r) { _share(r); }, GameButtonLook::accent), second}));
      if (p.day != 0) {
        out.push_back(ui::Gap(12));
        out.push_back(GamesNextDaily({.atMs = p.nextAtMs,
                                      .lead = scene() ? tr("The next scene opens in ") : tr("The next film opens in "),
                                      .ready = scene() ? tr("A new scene is ready.") : tr("A new film is ready."),
                                      .onPlay = [this] { _reload({}); }}));
        if (!_signedIn) {
          out.push_back(ui::Gap(8));
          out.push_back(GamesSignInLine("", tr(" to keep your streak on every device."), [this] { _signIn(); }));
        }
      }
    } else if (!p.finished) {
      out.push_back(GuessBox({.busy = _sending,
                              .exclude = p.guessIds(),
                              .onPick = [this](ApiContent t) { _guess(t.contentId); },
                              .hint = tr("Name a film or show"),
                              .below = true,
                              .search = [](std::string q, int limit) { return fetchSearch(std::move(q), limit); }}));
      out.push_back(ui::Gap(8));
      // Skips count as tries: with a max of 6 and the tries {102, 0}, this reads "4 of 6 tries
      // left".
      out.push_back(ui::Row(
          {.spacing = 12},
          {ui::Expanded(ui::Text(trf("{0} of {1} tries left", {p.max - n, p.max}),
                                 {.style = AppTypography::body(12, {.color = colors.mutedText})})),
           GameButton({.label = scene() ? tr("Skip, open more") : tr("Skip, next frame"),
                       .onTap = _sending ? std::function<void()>() : [this] { _guess(0); },
                       .look = GameButtonLook::plain,
                       .key = ui::Key("guess-skip")})}));
    }
    if (ui::Ref hints = HintsLine(p.hints); !p.finished) {
      out.push_back(ui::Gap(12));
      out.push_back(hints);
    }
    if (!p.tries.empty()) {
      out.push_back(ui::Gap(20));
      out.push_back(TryRows(p.tries));
    }
    // The statistics appear only under a finished day, not in free play, and only once
    // _refreshSide has brought them.
    if (p.finished && p.day != 0 && _stats) {
      out.push_back(ui::Gap(32));
      out.push_back(GamesHeading(tr("Your stats")));
      out.push_back(ui::Gap(12));
      out.push_back(detective::GuessStatsPanel(*_stats));
    }
    return out;
  }

  // Shared with the loads on their way, which may outlive the screen.
  std::shared_ptr<GuessPlayer> _player;
  Phase _phase = Phase::loading;
  std::optional<std::int64_t> _day;
  bool _practice = false;
  bool _sending = false;
  bool _signedIn = false;
  std::optional<GuessGame> _puzzle;
  int _frame = 0;
  GameMix _mix;
  std::optional<GuessStats> _stats;
  std::vector<GuessDay> _archive;
  // Raised by _load and _toSetup; send only copies it, so a guess does not cancel a load.
  int _generation = 0;
  ui::ScrollController _scroll;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> ScreenView::createState() const { return std::make_unique<ScreenState>(); }

}  // namespace

ui::Ref GuessScreen(GuessingGame game) { return ui::make<ScreenView>(game); }

}  // namespace bl
