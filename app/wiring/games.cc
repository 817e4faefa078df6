// The games: the sidebar's Games entry and the home header's Games button open the lobby.
#include "wiring/wiring.h"

#include "features/circle/widgets/pick_title_sheet.h"
#include "features/games/detective/detective_screen.h"
#include "features/games/games_screen.h"
#include "features/games/guess/guess_screen.h"
#include "features/games/rank/rank_screen.h"
#include "features/shell/shell_links.h"

namespace bl::wiring {

// Puts the lobby behind the shell's door and the single games behind doors of their own, so that a
// game's screen is built when its door is called.
void games(base::Subscriptions& fills) {
  fills += ShellLinks::gamesScreen.fill([] { return GamesScreen(); });
  // One screen serves two games: true gives the scene game, false the film game.
  fills += GamesDoors::guessScreen.fill(
      [](bool scene) { return GuessScreen(scene ? GuessingGame::scene : GuessingGame::film); });
  fills += GamesDoors::detectiveScreen.fill([] { return DetectiveScreen(); });
  fills += GamesDoors::rankScreen.fill([] { return RankScreen(); });
  // The sheet's own result goes back to the caller.
  fills += GamesDoors::pickTitle.fill([](ui::Context& cx, std::string title, std::string emptyHint) {
    return showPickTitleSheet(cx, std::move(title), {.emptyHint = std::move(emptyHint)});
  });
}

}  // namespace bl::wiring
