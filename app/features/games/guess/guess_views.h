#pragma once
// The guessing screen's parts that read only their inputs: the tries with their
// clues, the hints, the archive of earlier days and the share text.

#include <functional>
#include <string>
#include <vector>

#include "features/games/data/game_mix.h"
#include "features/games/data/guessing_game.h"
#include "ui/view.h"

namespace bl::guess {

ui::Ref TryRows(std::vector<GuessTry> tries);
// Nothing when the puzzle gives no hint yet.
ui::Ref HintsLine(const GuessHints& hints);
// The earlier days, newest first, a page at a time ("Show more days"); a tap opens that day.
ui::Ref ArchiveList(std::vector<GuessDay> days, std::int64_t shownDay, std::function<void(std::int64_t)> onOpen);
// "Today's puzzle" and "Free play"; the action gets true for free play.
ui::Ref PlayTabs(GuessingGame game, bool practice, std::function<void(bool practice)> onChoose);

std::string guessShareText(const GuessGame& puzzle, const GameMix& mix);
// Under the answer: how it went.
std::string guessResultLine(const GuessGame& puzzle);

}  // namespace bl::guess
