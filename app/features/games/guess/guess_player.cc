/*
 * Fetches a guessing game's puzzle, statistics and archive, drawing on the plays kept on the
 * device for a signed-out viewer. load turns kept guesses back into a judged puzzle, while side
 * gathers the statistics through stats and marks the archive's days from the same kept plays.
 */
#include "features/games/guess/guess_player.h"

#include "core/api/api_exception.h"
#include "core/storage/app_storage.h"
#include "features/games/data/guess_api.h"

namespace bl {

GuessLocalPlays& GuessPlayer::plays() {
  if (!_plays) _plays = std::make_unique<GuessLocalPlays>(AppStorage::prefs(), _game);
  return *_plays;
}

base::Task<std::optional<GuessGame>> GuessPlayer::load(std::optional<std::int64_t> day, bool signedIn, GameMix mix,
                                                       bool practice) {
  if (practice) co_return co_await startPractice(plays().practiceSeen(), mix, _game);
  std::optional<GuessGame> found;
  if (day) {
    found = co_await fetchGuessDay(*day, _game);
  } else {
    found = co_await fetchGuessToday(_game);
  }
  if (!found || signedIn) co_return found;
  const auto kept = plays().read();
  const auto it = kept.find(found->day);
  if (it == kept.end() || it->second.guesses.empty()) co_return found;
  // The fetched puzzle lacks guesses kept only on the device, so the whole list goes back: {102,
  // 0} kept for day 9 is posted at once and its answer replaces found.
  co_return co_await sendGuesses(found->day, it->second.guesses, _game);
}

base::Task<std::optional<GuessStats>> GuessPlayer::stats(bool signedIn) {
  if (!signedIn) co_return guessLocalStats(plays().read(), guessToday(_game));
  try {
    co_return co_await fetchGuessStats(_game);
  } catch (const ApiException&) {
  }
  co_return std::nullopt;
}

base::Task<GuessSide> GuessPlayer::side(bool signedIn, std::vector<GuessDay> current) {
  GuessSide out;
  out.stats = co_await stats(signedIn);
  // The caller's list goes in first, so a failed archive fetch falls back to it.
  out.archive = std::move(current);
  try {
    out.archive = co_await fetchGuessArchive(_game);
  } catch (const ApiException&) {
  }
  if (signedIn) co_return out;
  const auto kept = plays().read();
  for (auto& d : out.archive) {
    if (auto it = kept.find(d.day); it != kept.end()) {
      d.finished = it->second.finished;
      d.solved = it->second.solved;
      d.attempts = std::int64_t(it->second.guesses.size());
    }
  }
  co_return out;
}

}  // namespace bl
