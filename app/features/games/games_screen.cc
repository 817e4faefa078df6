/*
 * Shows the games lobby as a column of five cards and fills them from a single load, run on mount,
 * on a retry and after a game's page closes. The load gathers the answers of five tasks and the
 * stored best streak, then puts them into the state in one step, so the cards change together. A
 * generation number and an alive flag keep a late load from writing over a newer one or into a
 * lobby that is gone. Games are opened through replaceable slots, except Higher or Lower, which is
 * built directly; three of the slots fall back to a page with just a title.
 */
#include "features/games/games_screen.h"

#include "base/async/alive.h"
#include "core/api/api_exception.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "features/auth/auth_service.h"
#include "features/games/data/games_api.h"
#include "features/games/data/higher_lower_api.h"
#include "features/games/data/rank_api.h"
#include "features/games/games_ui.h"
#include "features/games/higher_lower/higher_lower_screen.h"
#include "features/games/watch_next.h"
#include "platform/prefs/prefs.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// A titled page in place of a game that is not built yet.
ui::Ref standIn(std::string title) { return GamesPage({.title = std::move(title)}); }

}  // namespace

// The flag picks the puzzle: true is the scene, false the film. The same meaning holds where the
// guess card calls the slot.
base::Slot<ui::Ref(bool)> GamesDoors::guessScreen{
    "GamesDoors.guessScreen",
    [](bool scene) { return standIn(title(scene ? GuessingGame::scene : GuessingGame::film)); }};
base::Slot<ui::Ref()> GamesDoors::detectiveScreen{"GamesDoors.detectiveScreen",
                                                  [] { return standIn(tr("Dore Dirorarov")); }};
base::Slot<ui::Ref()> GamesDoors::rankScreen{"GamesDoors.rankScreen", [] { return standIn(tr("Which do you like more?")); }};
// Unlike the three screen slots this one is given no default here, so a picker has to be put in
// before a caller can count on a title coming back.
base::Slot<base::Task<std::optional<ApiContent>>(ui::Context&, std::string, std::string)> GamesDoors::pickTitle{
    "GamesDoors.pickTitle"};

namespace {

// Any kind other than film gets the scene's text, so a third kind would need its own case here.
std::string pitch(GuessingGame g) {
  return tr(g == GuessingGame::film ? "Six frames of one film, the hardest first. Name it in as few as you can."
                                    : "A scene opens a little more with each try. Name it from the first seconds.");
}

class LobbyView : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The cards are drawn from the first frame, before the load has ended, so each field below needs a
// starting value that a card can be built from.
class LobbyState : public ui::State<LobbyView> {
 public:
  void initState() override { base::spawn(_load()); }

  ui::Ref build(ui::Context& cx) override {
    ui::Refs cards = {guessCard(cx, _film), guessCard(cx, _scene), detectiveCard(cx), higherLowerCard(cx),
                      rankCard(cx)};
    return GamesPage(
        {.title = tr("Games"),
         .subtitle = tr("Daily puzzles and quick games around what you watch"),
         .maxWidth = 896,
         .children = {ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 14}, std::move(cards))},
         .scroll = &_scroll});
  }

 private:
  // Each call takes the next generation, and only the newest may write. If a retry starts load 2
  // and a closing page starts load 3 before it ends, load 2 finds 2 != 3 and drops its answers,
  // whichever finishes first.
  base::Task<void> _load() {
    const int generation = ++_generation;
    // Taken before the first co_await, since the state can be destroyed while the load is
    // suspended.
    auto alive = _alive.guard();
    // Read once, so the tasks below agree on whether there is a viewer even if the user changes
    // while they run.
    const bool signedIn = AuthService::instance().user() != nullptr;
    auto overview = overviewOf(signedIn);
    auto scene = GuessToday::load(signedIn, GuessingGame::scene);
    auto detective = DetectiveToday::load(signedIn);
    auto titles = wall();
    auto film = GuessToday::load(signedIn, GuessingGame::film);
    auto gotOverview = co_await overview;
    auto gotScene = co_await scene;
    auto gotDetective = co_await detective;
    auto gotTitles = co_await titles;
    auto gotFilm = co_await film;
    const auto prefs = AppStorage::prefs();
    // Without stored preferences the best streak counts as 0, which the Higher or Lower card shows
    // as "Any time".
    const std::int64_t best = prefs ? readHigherLowerBest(*prefs) : 0;
    // The order matters: alive is tested first because _generation and mounted() belong to this
    // object and may not be touched once it is gone.
    if (!alive || generation != _generation || !mounted()) co_return;
    setState([&] {
      _loaded = true;
      _signedIn = signedIn;
      _overview = std::move(gotOverview);
      _scene = std::move(gotScene);
      _detective = std::move(gotDetective);
      _titles = std::move(gotTitles);
      _film = std::move(gotFilm);
      _best = best;
    });
  }

  // Signed out gives no overview without a request, and a failure gives the same empty result. The
  // rank card then leaves out its status line, so this failure never blocks the other cards.
  static base::Task<std::optional<RankOverview>> overviewOf(bool signedIn) {
    if (!signedIn) co_return std::nullopt;
    try {
      co_return co_await fetchRankOverview();
    } catch (...) {
    }
    co_return std::nullopt;
  }

  static base::Task<std::vector<LobbyTitle>> wall() {
    try {
      // Awaited inside the try, so an exception from the request is caught here. Handing the task
      // on unawaited would let it surface in _load() and lose the answers of the other cards.
      co_return co_await fetchGamesLobby();
    } catch (...) {
    }
    co_return std::vector<LobbyTitle>{};
  }

  // Opens a game as a page and loads again when it closes.
  void open(ui::Context& cx, std::function<ui::Ref()> screen) {
    // The screen is built only when the route builds, so a slot is read at that time and not when
    // the card is drawn.
    auto route = ui::pageRoute({.builder = [screen](ui::Context&) { return screen(); }});
    auto alive = _alive.guard();
    // A coroutine lambda's captures live in the lambda object and not in the coroutine frame, so
    // the lambda is handed to base::launch instead of being called as a temporary here.
    base::spawn(base::launch([this, alive, route, &cx]() -> base::Task<void> {
      co_await ui::Navigator::of(cx).push(route);
      // The lobby may have gone while the game was open, so alive is checked before this object is
      // used again.
      if (alive) co_await _load();
    }));
  }

  ui::Ref card(ui::Context& cx, const std::string& heading, const std::string& text, ui::Refs body) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs column = {ui::Text(heading, {.style = AppTypography::head(20, {.color = c.text, .weight = 700})}),
                       ui::Text(text, {.style = AppTypography::body(13, {.color = c.mutedText})})};
    for (auto& b : body) column.push_back(std::move(b));
    // Labelled with the heading and made a container, so the card's texts and button are grouped
    // under the game's name for a screen reader.
    return ui::Semantics(
        {.label = heading, .role = ui::SemanticsRole::none, .container = true},
        ui::Box({.padding = ui::Insets::all(18),
                 .decoration = {.color = c.card, .radius = 18, .border = ui::Border::all(c.line, 1)}},
                ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 8}, std::move(column))));
  }

  ui::Ref statusLine(ui::Context& cx, std::string text) {
    const AppColors& c = AppColors::of(cx);
    return ui::Text(std::move(text), {.style = AppTypography::body(13, {.color = c.text})});
  }

  // Runs the whole load again, not just the failed card's part, so the other cards are refreshed
  // too.
  ui::Ref retry(ui::Context&) {
    return GameButton({.label = tr("Try again"),
                       .leading = AppIcons::refresh,
                       .onTap = [this] { base::spawn(_load()); },
                       .look = GameButtonLook::plain});
  }

  ui::Ref guessCard(ui::Context& cx, const GuessToday& today) {
    const GuessingGame g = today.kind;
    ui::Refs body;
    // loaded means that an attempt has ended, not that it went well: a puzzle that did not load
    // still has a status to show. failed is separate and swaps the play button for the retry.
    if (today.loaded) {
      // The builder holds its own copy of today, so it does not depend on _film or _scene, which
      // the next load replaces.
      body.push_back(EverySecond([today](ui::Context& cx) {
        return ui::Text(today.status(), {.style = AppTypography::body(13, {.color = AppColors::of(cx).text})});
      }));
    }
    if (today.failed) {
      body.push_back(retry(cx));
    } else {
      body.push_back(GameButton(
          {.label = today.action(),
           .onTap = [this, &cx, g] { open(cx, [g] { return GamesDoors::guessScreen(g == GuessingGame::scene); }); },
           .semanticLabel = today.action() + ": " + title(g)}));
    }
    return card(cx, title(g), pitch(g), std::move(body));
  }

  ui::Ref posterWall(ui::Context&) {
    ui::Refs posters;
    // At most six posters, sharing the row's width equally at 2:3. With nine titles the first six
    // are shown; with two, each takes half.
    for (std::size_t i = 0; i < _titles.size() && i < 6; ++i) {
      posters.push_back(ui::Expanded(ui::AspectRatio(
          2.0 / 3,
          ui::ClipRRect(8, ui::Image(cdnProvider(_titles[i].poster, CdnBucket::w200), {.fit = ui::BoxFit::cover})))));
    }
    // The posters carry no label and open nothing, so they are left out of what a screen reader
    // meets.
    return ui::ExcludeSemantics(ui::Row({.spacing = 8}, std::move(posters)));
  }

  ui::Ref detectiveCard(ui::Context& cx) {
    ui::Refs body;
    // An empty list, from a failed request or an empty answer, drops the wall and its spacing,
    // while the rest of the card stays.
    if (!_titles.empty()) body.push_back(posterWall(cx));
    if (_detective.loaded) {
      const DetectiveToday today = _detective;
      body.push_back(EverySecond([today](ui::Context& cx) {
        return ui::Text(today.status(), {.style = AppTypography::body(13, {.color = AppColors::of(cx).text})});
      }));
    }
    if (_detective.failed) {
      body.push_back(retry(cx));
    } else {
      body.push_back(GameButton({.label = _detective.action(),
                                 .onTap = [this, &cx] { open(cx, [] { return GamesDoors::detectiveScreen(); }); },
                                 .semanticLabel = _detective.action() + ": " + tr("Dore Dirorarov")}));
    }
    return card(cx, tr("Dore Dirorarov"), tr("One hidden title, ten guesses"), std::move(body));
  }

  ui::Ref higherLowerCard(ui::Context& cx) {
    const std::string best = _best > 0 ? trf("Best streak {0}", {_best}) : tr("Any time");
    return card(
        cx, tr("Higher or Lower"), tr("Is the next title rated higher or lower? Keep the streak going."),
        {statusLine(cx, best), GameButton({.label = tr("Play"),
                                           .onTap = [this, &cx] { open(cx, [] { return HigherLowerScreen(); }); },
                                           .semanticLabel = tr("Play Higher or Lower")})});
  }

  ui::Ref rankCard(ui::Context& cx) {
    ui::Refs body;
    // Needs both an overview and at least one ranked title, so a new viewer does not see a line
    // about 0 titles.
    if (_overview && _overview->ranked > 0) {
      body.push_back(statusLine(cx, trf("{0} titles ranked from {1} picks", {_overview->ranked, _overview->played})));
    }
    body.push_back(GameButton({.label = tr("Play"),
                               .onTap = [this, &cx] { open(cx, [] { return GamesDoors::rankScreen(); }); },
                               .semanticLabel = tr("Play Which do you like more?")}));
    return card(cx, tr("Which do you like more?"),
                tr("Two of your favourites, one pick. Every round sharpens your recommendations."), std::move(body));
  }

  bool _loaded = false;
  bool _signedIn = false;
  // The placeholder already carries its kind, which guessCard() needs for the heading and the
  // pitch before the first answer.
  GuessToday _film = GuessToday::placeholder(GuessingGame::film);
  GuessToday _scene = GuessToday::placeholder(GuessingGame::scene);
  DetectiveToday _detective;
  std::int64_t _best = 0;
  std::vector<LobbyTitle> _titles;
  std::optional<RankOverview> _overview;
  int _generation = 0;
  ui::ScrollController _scroll;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> LobbyView::createState() const { return std::make_unique<LobbyState>(); }

}  // namespace

ui::Ref GamesScreen() { return ui::make<LobbyView>(); }

}  // namespace bl
