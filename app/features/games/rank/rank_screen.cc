/*
 * Runs the taste ranking as one screen whose state steps through the faces named by Phase: body()
 * draws the face, and coroutines call the rank API and write the replies through setState. Opening
 * reads the overview and lands on the intro; starting or carrying on leads through _play to the
 * pairs, answers pass through sendAnswer to _next, and the last one leads to _reveal. The round is
 * finished on the service while the result shows, and _closing tells the actions that leave that
 * face when this is done. Coroutines that touch the state after a wait first test a guard from
 * _alive.
 */
#include "features/games/rank/rank_screen.h"

#include "base/async/alive.h"
#include "base/async/event.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/games/detective/detective_views.h"
#include "features/games/game_actions.h"
#include "features/games/games_ui.h"
#include "features/games/rank/favourites_sheet.h"
#include "features/games/rank/rank_views.h"
#include "features/home/data/next_watch_api.h"
#include "features/home/expand/rail_expand_screen.h"
#include "features/home/widgets/home_views.h"
#include "features/shell/desktop_shell.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/text.h"

namespace bl {
namespace {

using namespace rank;

// The value is more than a choice of drawing: keys, picks and skips act just in round, and _next
// drops an answer that arrives in another phase. loading also covers the waits between faces.
enum class Phase { loading, signedOut, intro, round, result, error };

class ScreenView : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ScreenState : public ui::State<ScreenView> {
 public:
  void initState() override {
    // No round is being finished yet, so a wait on _closing must pass at once; an unset event
    // would hold it until some round had ended.
    _closing.set();
    base::spawn(_open(false));
  }

  ui::Ref build(ui::Context& cx) override {
    GamesPageOptions page{.title = tr("Which do you like more?"), .maxWidth = 896, .scroll = &_scroll};
    if (_phase == Phase::round) {
      if (_roundTheme) page.subtitle = themeLabel(*_roundTheme);
      page.trailing = GameButton({.label = tr("Stop"),
                                  .onTap = [this] { base::spawn(_stop()); },
                                  .look = GameButtonLook::plain,
                                  .key = ui::Key("rank-stop")});
    } else if (_phase == Phase::result) {
      page.title = tr("Your ranking");
      const std::string from = _roundTheme ? trf("From {0} picks · {1}", {_asked, themeLabel(*_roundTheme)})
                                           : trf("From {0} picks", {_asked});
      page.subtitle = from + ". " + tr("Your recommendations are being updated with it.");
    } else {
      page.subtitle = tr("Two of your favourites, one pick. Every round sharpens your recommendations.");
    }
    // The face's parts stand apart; a rail laid edge to edge keeps its place among them.
    for (ui::Ref& part : body(cx)) {
      if (!page.children.empty()) page.children.push_back(ui::Gap(16));
      page.children.push_back(std::move(part));
    }
    return ui::Focus({.autofocus = true, .debugLabel = "rank", .onKey = [this](const ui::KeyEvent& e) { return _key(e); }},
                     GamesPage(std::move(page)));
  }

 private:
  bool open() const { return mounted(); }

  ui::KeyResult _key(const ui::KeyEvent& e) {
    const auto& m = e.modifiers;
    // Arrows count on the press and without modifiers, so shortcuts that include an arrow are
    // passed on. A press while an answer is on its way is still reported as handled, although
    // _choose and _skip turn it away.
    if (!e.down || _phase != Phase::round || m.meta || m.control || m.alt || m.shift) return ui::KeyResult::ignored;
    if (e.key == "Left" || e.key == "Right") {
      _choose(e.key == "Left");
      return ui::KeyResult::handled;
    }
    if (e.key == "Down") {
      _skip();
      return ui::KeyResult::handled;
    }
    return ui::KeyResult::ignored;
  }

  void _toTop() {
    if (_scroll.hasClients()) _scroll.jumpTo(0);
  }

  void _say(const std::string& message, bool error = true) {
    if (open()) showAppSnackBar(context(), message, {.kind = error ? AppSnackKind::error : AppSnackKind::info});
  }

  // ---- loading

  base::Task<void> _open(bool start) {
    // With two openings in flight the first holds 1 while the counter says 2, so after its wait it
    // leaves and the later one decides the face. A signed-out opening raises the counter too and
    // so drops one still waiting.
    const int run = ++_generation;
    auto alive = _alive.guard();
    setState([&] { _phase = Phase::loading; });
    if (!AuthService::instance().user()) {
      setState([&] { _phase = Phase::signedOut; });
      co_return;
    }
    const bool read = co_await _loadOverview();
    if (!alive || run != _generation) co_return;
    if (!read) {
      setState([&] { _phase = Phase::error; });
    } else if (start && _overview && _overview->ready) {
      // Reached after signing in or picking favourites: the round starts without a theme, and the
      // loading face stays until _play has a pair, so the intro is skipped.
      co_await _startRound(std::nullopt);
    } else {
      setState([&] { _phase = Phase::intro; });
    }
  }

  // Gives true when the overview was read, whatever became of the round's status. When the
  // overview fails nothing is written, so _overview and _heldRound keep their earlier values and
  // the intro can still be drawn from them.
  base::Task<bool> _loadOverview() {
    auto alive = _alive.guard();
    auto status = quietRound();
    std::optional<RankOverview> overview;
    try {
      overview = co_await fetchRankOverview();
    } catch (const ApiException&) {
    }
    std::optional<RankRound> round = co_await status;
    if (!overview || !alive) co_return false;
    setState([&] {
      _overview = std::move(overview);
      // A round is offered again from its first answer on; one that was opened and left with asked
      // at 0 counts as no round, and so does a complete or ineligible one.
      const bool held = round && round->eligible && !round->complete && round->asked >= 1;
      _heldRound = held ? std::move(round) : std::nullopt;
    });
    // Not waited for: the intro can appear first, and the ranking list fills in when its reply
    // comes.
    if (_overview->ranked > 0) base::spawn(_loadTop());
    co_return true;
  }

  // The status counts as no round whatever went wrong with it.
  static base::Task<std::optional<RankRound>> quietRound() {
    try {
      co_return co_await fetchRankRound();
    } catch (...) {
      co_return std::nullopt;
    }
  }

  base::Task<void> _loadTop() {
    // Tapping Movie and then Anime quickly gives loads 1 and 2, say. Movie's reply finds the
    // counter at 2 and is dropped, so the list matches the chip chosen last. A late failure is
    // dropped in the same way and cannot clear the newer list.
    const int load = ++_topGeneration;
    auto alive = _alive.guard();
    try {
      const std::int64_t limit = _showAll ? 100 : 10;
      RankTop top = co_await fetchRankTop(limit, _typeFilter);
      if (!alive || load != _topGeneration) co_return;
      setState([&] {
        _topItems = std::move(top.items);
        _topTotal = top.total;
      });
    } catch (const ApiException&) {
      if (alive && load == _topGeneration) setState([&] { _topItems.clear(); });
    }
  }

  // ---- rounds

  base::Task<void> _startRound(std::optional<std::string> theme) {
    if (_busy) co_return;
    auto alive = _alive.guard();
    setState([&] { _busy = true; });
    // The exception is carried out of the catch block because C++ does not allow co_await inside a
    // handler, and the recovery below waits for _loadOverview.
    std::optional<ApiException> failed;
    try {
      std::optional<RankRound> round = co_await startRankRound(theme);
      if (!alive) co_return;
      std::optional<std::string> roundTheme;
      std::vector<RankItem> items;
      if (round) {
        roundTheme = round->theme;
        items = round->items;
      }
      setState([&] { _roundItems = std::move(items); });
      co_await _play(std::move(roundTheme));
    } catch (const ApiException& e) {
      failed = e;
    }
    if (!alive) co_return;
    if (failed) {
      // A 409 shows no message but reads the overview again, so the intro is drawn from the
      // service's present state; other failures show the message. Both end on the intro, which
      // also gets the screen off the loading face when _open started the round.
      if (failed->status() == 409) {
        co_await _loadOverview();
      } else {
        _say(tr("The round did not start. Try again."));
      }
      if (!alive) co_return;
      setState([&] { _phase = Phase::intro; });
    }
    setState([&] { _busy = false; });
  }

  // Asks the service for the current pair, for a new round and a resumed one alike. ApiException
  // from that call is let through to _startRound and _carryOn, which each have their own message.
  // _roundTheme and _asked are set before the test for a pair because _reveal reads _asked to
  // choose between result and intro.
  base::Task<void> _play(std::optional<std::string> theme) {
    auto alive = _alive.guard();
    std::optional<RankPair> answer = co_await fetchRankPair();
    if (!alive) co_return;
    setState([&] {
      _roundTheme = theme;
      _asked = answer ? answer->asked : 0;
    });
    if (!answer || !answer->pair) {
      co_await _reveal();
      co_return;
    }
    setState([&] {
      _pair = answer->pair;
      _phase = Phase::round;
    });
    _toTop();
  }

  void _choose(bool left) {
    // _choosing is the lock that allows one answer at a time. Taps and keys both pass through
    // here, so the test covers a key pressed while a tapped pick is still being sent.
    if (_choosing || _phase != Phase::round || !_pair) return;
    const RankItem winner = left ? _pair->first : _pair->second;
    const RankItem loser = left ? _pair->second : _pair->first;
    setState([&] {
      _choosing = true;
      _chosenId = winner.contentId;
    });
    // The loser's id goes first and the winner's second: with left true that is the second title's
    // id, then the first's. Both are plain integers, so a swap would compile and turn the ranking
    // round.
    base::spawn(sendAnswer(sendRankPick(loser.contentId, winner.contentId), tr("That pick did not reach us. Try again."),
                           false));
  }

  void _skip() {
    if (_choosing || _phase != Phase::round || !_pair) return;
    setState([&] { _choosing = true; });
    base::spawn(sendAnswer(skipRankPair(_pair->first.contentId, _pair->second.contentId),
                           tr("That did not reach us. Try again."), true));
  }

  // A pick's or a skip's answer; a refused skip reads the pair again.
  base::Task<void> sendAnswer(base::Task<std::optional<RankPair>> sent, std::string message, bool rereadOnRefusal) {
    auto alive = _alive.guard();
    std::optional<ApiException> failed;
    try {
      auto answer = co_await std::move(sent);
      if (!alive) co_return;
      co_await _next(std::move(answer));
    } catch (const ApiException& e) {
      failed = e;
    }
    if (!alive) co_return;
    if (failed) co_await _refused(*failed, message, rereadOnRefusal);
    if (!alive) co_return;
    // Released after _next or _refused has run, so a quick second tap cannot be sent for the pair
    // just answered. After a failed pick the same pair is still shown and can be tried again.
    setState([&] {
      _choosing = false;
      _chosenId.reset();
    });
  }

  // A skip refused with 400 goes on with the pair the service now gives, without a message. If
  // that read fails too, or the failure was a pick's or had another status, the message is shown
  // and the pair stays. The reference stays valid across the waits because sendAnswer keeps the
  // exception in its own frame until this returns.
  base::Task<void> _refused(const ApiException& failure, std::string message, bool reread) {
    auto alive = _alive.guard();
    if (reread && failure.status() == 400) {
      try {
        auto pair = co_await fetchRankPair();
        if (alive) co_await _next(std::move(pair));
        co_return;
      } catch (const ApiException&) {
      }
    }
    if (alive) _say(message);
  }

  base::Task<void> _next(std::optional<RankPair> answer) {
    // Stop may have changed the face while the answer was on its way; a late reply must not pull
    // the viewer on to a result.
    if (!open() || _phase != Phase::round) co_return;
    if (answer) setState([&] { _asked = answer->asked; });
    // No answer, a complete round and an answer without a pair all end the round. With no answer
    // _asked keeps its last value, so after seven picks the result still says 7.
    if (!answer || answer->complete || !answer->pair) {
      co_await _reveal();
      co_return;
    }
    setState([&] { _pair = answer->pair; });
  }

  base::Task<void> _reveal() {
    if (!open()) co_return;
    auto alive = _alive.guard();
    _toTop();
    // With nothing asked there is no ranking to show: the viewer goes back to the intro, the
    // result is not fetched and _closing is left as it was.
    if (_asked == 0) {
      _say(tr("Nothing picked this round."), false);
      co_await _loadOverview();
      if (!alive) co_return;
      setState([&] {
        _pair.reset();
        _phase = Phase::intro;
      });
      co_return;
    }
    // A fresh, unset event makes _again and _toRecommendations wait until _end has run for this
    // round. The old results are cleared together with the change of face, or the previous round's
    // list would show while the new one loads.
    _closing = base::Event();
    setState([&] {
      _pair.reset();
      _phase = Phase::result;
      _rankedItems.clear();
      _learned.clear();
      _picks.reset();
    });
    try {
      RankResult result = co_await fetchRankResult();
      if (!alive) co_return;
      setState([&] {
        _rankedItems = std::move(result.items);
        _learned = std::move(result.genres);
      });
    } catch (const ApiException&) {
      if (!alive) co_return;
      _say(tr("Your ranking did not load."));
    }
    // Started once the result has been read, and also when that read failed: without it _closing
    // would stay unset and both buttons of the result face would wait without end.
    base::spawn(_end());
    // The picks are asked for by the id of the top title, so an empty ranking has nothing to ask
    // with. If the call fails, _picks stays empty and the face leaves out its rails.
    if (_rankedItems.empty()) co_return;
    try {
      RankPicks picks = co_await fetchRankPicks(_rankedItems.front().contentId);
      if (alive) setState([&] { _picks = std::move(picks); });
    } catch (const ApiException&) {
    }
  }

  base::Task<void> _end() {
    // Copies of the event share one state, so setting this one releases whoever waits on _closing.
    // Taken before the wait, it belongs to this round even if the member has been replaced since,
    // and no member is touched afterwards, so no guard is needed. A failed finish sets it too.
    auto closing = _closing;
    try {
      co_await finishRankRound();
    } catch (const ApiException&) {
    }
    closing.set();
  }

  // ---- the view's actions

  base::Task<void> _carryOn() {
    if (!_heldRound || _busy) co_return;
    auto alive = _alive.guard();
    // A copy, since _loadOverview may replace or clear _heldRound during the wait. No start call
    // is made: _play asks for the pair of the round the service already holds. If that fails the
    // intro stays, as _play changes the face after its fetch.
    const RankRound held = *_heldRound;
    setState([&] {
      _busy = true;
      _roundItems = held.items;
    });
    try {
      co_await _play(held.theme);
    } catch (const ApiException&) {
      if (alive) _say(tr("The round did not load. Try again."));
    }
    if (alive) setState([&] { _busy = false; });
  }

  // Leaves the round without finishing it, so the overview read next can bring it back as
  // _heldRound: stopped after four picks, the intro can offer to carry on from 4. The intro
  // follows even when that read fails, drawn from the earlier overview.
  base::Task<void> _stop() {
    auto alive = _alive.guard();
    setState([&] {
      _pair.reset();
      _phase = Phase::loading;
    });
    co_await _loadOverview();
    if (alive) setState([&] { _phase = Phase::intro; });
  }

  base::Task<void> _again() {
    auto alive = _alive.guard();
    setState([&] { _phase = Phase::loading; });
    // The finishing call must have come back, with success or not, before the overview is read;
    // otherwise the round just shown could still be reported as open.
    co_await _closing.wait();
    if (!alive) co_return;
    const bool read = co_await _loadOverview();
    if (!alive) co_return;
    setState([&] { _phase = read ? Phase::intro : Phase::error; });
    _toTop();
  }

  base::Task<void> _toRecommendations() {
    if (_opening) co_return;
    auto alive = _alive.guard();
    setState([&] { _opening = true; });
    co_await _closing.wait();
    if (!alive) co_return;
    setState([&] { _opening = false; });
    // The lambda captures nothing, so its coroutine depends on neither this screen nor the lambda
    // object, whichever is gone by the time the page loads. Shelves are joined in their order into
    // one page.
    auto loader = []() -> base::Task<ApiPage> {
      NextWatchData data = co_await fetchNextWatch();
      ApiPage page;
      for (const ApiShelf& shelf : data.shelves) {
        for (const ApiContent& title : shelf.items) page.items.push_back(title);
      }
      co_return page;
    };
    auto route = ui::pageRoute({.builder = [loader](ui::Context&) {
      return ui::make<RailExpandScreen>(RailExpandOptions{.title = tr("Your Next Watch"), .loader = base::keeping(loader)});
    }});
    auto shown = ui::Navigator::of(context()).push(route);
  }

  base::Task<void> _pickFavourites() {
    auto alive = _alive.guard();
    const bool ready = co_await showFavouritesSheet(context());
    if (!alive) co_return;
    // A positive answer goes straight into a round if the overview says ready. After a skip the
    // marks may still have changed, so the overview is read again and the intro shows the new
    // count.
    if (ready) {
      co_await _open(true);
    } else {
      co_await _loadOverview();
    }
  }

  base::Task<void> _signIn() {
    auto alive = _alive.guard();
    const bool signedIn = co_await signInFromGame(context());
    if (alive && signedIn) co_await _open(true);
  }

  void _showType(std::optional<std::string> type) {
    setState([&] {
      // A new type starts from the short list again: ten titles until Show more asks for a
      // hundred.
      _typeFilter = std::move(type);
      _showAll = false;
    });
    base::spawn(_loadTop());
  }

  // ---- faces

  ui::Refs body(ui::Context& cx);
  ui::Refs intro(ui::Context& cx);
  ui::Refs ready(ui::Context& cx);
  ui::Refs notReady(ui::Context& cx);
  ui::Refs topList(ui::Context& cx);
  ui::Refs round(ui::Context& cx);
  ui::Refs result(ui::Context& cx);

  ui::ScrollController _scroll;
  base::AliveFlag _alive;
  Phase _phase = Phase::loading;
  int _generation = 0;
  std::optional<RankOverview> _overview;
  std::optional<RankRound> _heldRound;
  // The chip chosen for the next new round, empty for everything. It is kept apart from
  // _roundTheme because a resumed round brings its own theme, whatever chip is selected.
  std::optional<std::string> _themeChoice;
  bool _busy = false;
  std::optional<std::pair<RankItem, RankItem>> _pair;
  std::vector<RankItem> _roundItems;
  std::optional<std::string> _roundTheme;
  std::int64_t _asked = 0;
  bool _choosing = false;
  std::optional<std::int64_t> _chosenId;
  std::vector<RankedItem> _rankedItems;
  std::vector<RankGenre> _learned;
  std::optional<RankPicks> _picks;
  base::Event _closing;
  bool _opening = false;
  std::optional<std::string> _typeFilter;
  bool _showAll = false;
  std::vector<RankedItem> _topItems;
  std::int64_t _topTotal = 0;
  int _topGeneration = 0;
};

std::unique_ptr<ui::StateBase> ScreenView::createState() const { return std::make_unique<ScreenState>(); }


ui::Refs ScreenState::body(ui::Context& cx) {
  switch (_phase) {
    case Phase::loading:
      return {detective::LoadingSkeleton()};
    case Phase::signedOut:
      return {ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::start, .spacing = 16},
          {ui::Text(tr("The game pairs titles you love, so it needs your account. Sign in and pick a few favourites "
                       "to play."),
                    {.style = AppTypography::body(15, {.color = AppColors::of(cx).text})}),
           GameButton({.label = tr("Sign in to play"),
                       .onTap = [this] { base::spawn(_signIn()); },
                       .key = ui::Key("rank-sign-in")})})};
    case Phase::intro:
      return intro(cx);
    case Phase::round:
      return round(cx);
    case Phase::result:
      return result(cx);
    case Phase::error:
      return {GamesProblem(tr("The game did not load."), [this] { base::spawn(_open(false)); })};
  }
  return {};
}

ui::Refs ScreenState::intro(ui::Context& cx) {
  // ready() reads _overview without testing it, so this test must stand before the call.
  ui::Refs out = _overview && _overview->ready ? ready(cx) : notReady(cx);
  for (ui::Ref& r : topList(cx)) out.push_back(std::move(r));
  return out;
}

ui::Refs ScreenState::ready(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs out;
  if (_heldRound) {
    const std::string picked = _heldRound->theme ? trf("{0} picked · {1}", {_heldRound->asked, themeLabel(*_heldRound->theme)})
                                                 : trf("{0} picked", {_heldRound->asked});
    out.push_back(ui::Box(
        {.padding = ui::Insets::all(16), .decoration = {.color = c.card, .radius = 16}},
        ui::Row({.spacing = 12},
                {ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start, .spacing = 4},
                     {ui::Text(tr("Your last round is waiting"), {.style = AppTypography::head(16, {.color = c.text})}),
                      ui::Text(picked, {.style = AppTypography::body(13, {.color = c.mutedText})})})),
                 GameButton({.label = tr("Carry on"),
                             .onTap = _busy ? std::function<void()>() : [this] { base::spawn(_carryOn()); },
                             .key = ui::Key("rank-carry-on")})})));
  }
  ui::Refs chips = {Tactile({.onTap = [this] { setState([&] { _themeChoice.reset(); }); }, .selected = !_themeChoice},
                            GameChip(tr("Everything"), !_themeChoice))};
  for (const RankTheme& theme : _overview->themes) {
    // An empty choice equals no key, so the Everything chip alone is selected then. The tap copies
    // the key because the themes belong to _overview, which the next read replaces.
    const bool chosen = _themeChoice == theme.key;
    chips.push_back(Tactile({.onTap = [this, key = theme.key] { setState([&] { _themeChoice = key; }); }, .selected = chosen},
                            GameChip(themeLabel(theme.key), chosen)));
  }
  out.push_back(GamesHeading(tr("Play a round of")));
  out.push_back(ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)));
  const std::string start = _busy ? tr("Starting…") : _heldRound ? tr("Start a new round") : tr("Start a round");
  out.push_back(ui::Align({.alignment = ui::Alignment::centerLeft},
                          GameButton({.label = start,
                                      .onTap = _busy ? std::function<void()>()
                                                     : [this] { base::spawn(_startRound(_themeChoice)); },
                                      .key = ui::Key("rank-start")})));
  out.push_back(ui::Text(tr("Ten titles, about a dozen quick picks."),
                         {.style = AppTypography::body(13, {.color = c.mutedText})}));
  return out;
}

ui::Refs ScreenState::notReady(ui::Context& cx) {
  // Without an overview the text falls back to one title and to the general wording in the else
  // branch.
  const std::int64_t missing = _overview ? _overview->missing() : 1;
  std::string line;
  if (_overview && _overview->reason == RankNeed::watched) {
    line = missing == 1 ? tr("Pick 1 more favourite to play: the game pairs titles you love.")
                        : trf("Pick {0} more favourites to play: the game pairs titles you love.", {missing});
  } else {
    line = trf("Some of your favourites cannot be paired yet. Pick {0} more to play.", {missing});
  }
  return {ui::Text(line, {.style = AppTypography::body(15, {.color = AppColors::of(cx).text})}),
          ui::Align({.alignment = ui::Alignment::centerLeft},
                    GameButton({.label = tr("Pick favourites"),
                                .onTap = [this] { base::spawn(_pickFavourites()); },
                                .key = ui::Key("rank-pick-favourites")}))};
}

ui::Refs ScreenState::topList(ui::Context& cx) {
  if (!_overview || _overview->ranked <= 0) return {};
  const std::pair<std::string, std::optional<std::string>> types[] = {{tr("All"), std::nullopt},
                                                                      {tr("Movie"), "MOVIE"},
                                                                      {tr("TV Show"), "SERIES"},
                                                                      {tr("Anime"), "ANIME"},
                                                                      {tr("Asian"), "ASIAN"}};
  ui::Refs chips;
  for (const auto& [label, wire] : types) {
    // Two empty optionals compare equal, so All is selected while no filter is set. The tap copies
    // the value because the table is local to this call.
    const bool chosen = _typeFilter == wire;
    chips.push_back(Tactile({.onTap = [this, w = wire] { _showType(w); }, .selected = chosen}, GameChip(label, chosen)));
  }
  ui::Refs out = {GamesHeading(tr("Your ranking")), ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)),
                  RankingList(_topItems)};
  // With 25 ranked and 10 loaded the link shows. Once tapped it stays away until another type is
  // chosen, even if 150 are ranked and 100 came back.
  if (!_showAll && _topTotal > std::int64_t(_topItems.size())) {
    out.push_back(GamesTextLink(tr("Show more"), [this] {
      setState([&] { _showAll = true; });
      base::spawn(_loadTop());
    }));
  }
  (void)cx;
  return out;
}

ui::Refs ScreenState::round(ui::Context& cx) {
  ui::Refs out = {RoundProgress(_asked)};
  if (_pair) {
    out.push_back(PairView(*_pair, _chosenId, _choosing, [this](bool left) { _choose(left); }));
  }
  // While an answer is on its way the button gets an empty callback. _skip makes the same test
  // itself, because the Down key does not pass through the button.
  out.push_back(ui::Center(GameButton({.label = tr("Can't decide"),
                                       .onTap = _choosing ? std::function<void()>() : [this] { _skip(); },
                                       .look = GameButtonLook::plain,
                                       .key = ui::Key("rank-skip")})));
  if (DesktopShell::of(cx)) {
    out.push_back(ui::Center(ui::Text(tr("← and → to pick, ↓ if you can't decide"),
                                      {.style = AppTypography::body(12, {.color = AppColors::of(cx).mutedText})})));
  }
  return out;
}

ui::Refs ScreenState::result(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs out;
  // Each part hangs on its own data and is left out while that is missing. The face can therefore
  // appear before anything has loaded, with just the two buttons at the end, and fill in as the
  // replies come.
  if (!_rankedItems.empty()) out.push_back(RankingList(_rankedItems));
  if (_picks && _picks->winnerTitle && !_picks->fromWinner.empty()) {
    out.push_back(GamesBleed(PosterRail({.title = trf("Because you put {0} first", {*_picks->winnerTitle}),
                                         .titles = _picks->fromWinner,
                                         .railKey = "rank-from-winner"})));
  }
  if (!_learned.empty()) {
    ui::Refs chips;
    for (const RankGenre& g : _learned)
      chips.push_back(GameChip(g.liked ? trf("More {0}", {themeLabel(g.key)}) : trf("Less {0}", {themeLabel(g.key)}),
                               g.liked));
    out.push_back(GamesHeading(tr("What this told us")));
    out.push_back(ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)));
  }
  if (_picks && !_picks->fromTop.empty()) {
    std::string names;
    for (const std::string& t : _picks->topTitles) names += (names.empty() ? "" : ", ") + t;
    out.push_back(GamesBleed(PosterRail({.title = trf("From your top {0}", {std::int64_t(_picks->topTitles.size())}),
                                         .titles = _picks->fromTop,
                                         .railKey = "rank-from-top"})));
    out.push_back(ui::Text(names, {.style = AppTypography::body(12, {.color = c.mutedText})}));
  }
  out.push_back(ui::Wrap(
      {.spacing = 12, .runSpacing = 12},
      {GameButton({.label = tr("Play another round"), .onTap = [this] { base::spawn(_again()); }, .key = ui::Key("rank-again")}),
       GameButton({.label = _opening ? tr("Getting them ready…") : tr("See your recommendations"),
                   .onTap = _opening ? std::function<void()>() : [this] { base::spawn(_toRecommendations()); },
                   .look = GameButtonLook::plain,
                   .key = ui::Key("rank-recommendations")})}));
  return out;
}

}  // namespace

ui::Ref RankScreen() { return ui::make<ScreenView>(); }

}  // namespace bl
