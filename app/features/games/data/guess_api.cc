/*
 * Builds the requests of the daily guessing games and decodes their answers. The public calls
 * choose a path and body, and the two puzzle helpers do the exchange and turn the answer into a
 * GuessGame. A missing answer becomes nullopt, or an empty list for the archive.
 */
#include "features/games/data/guess_api.h"

#include "core/api/api_client.h"

namespace bl {

namespace {

const GetOptions kFresh{.fresh = true};

std::string path(GuessingGame game, const std::string& rest) { return std::string("/api/games/") + slug(game) + rest; }

// rest is a value, not a reference: callers pass temporaries and return the task without awaiting
// it, so the coroutine must own the text.
base::Task<std::optional<GuessGame>> readPuzzle(GuessingGame game, std::string rest) {
  const Decoded answer = co_await api().getJson(path(game, rest), kFresh);
  co_return answer ? GuessGame::fromJson(*answer, game) : std::nullopt;
}

base::Task<std::optional<GuessGame>> postPuzzle(GuessingGame game, std::string rest, base::Json body) {
  const Decoded answer = co_await api().postJsonRead(path(game, rest), std::move(body), std::nullopt, false);
  co_return answer ? GuessGame::fromJson(*answer, game) : std::nullopt;
}

}  // namespace

base::Task<std::optional<GuessGame>> fetchGuessToday(GuessingGame game) { return readPuzzle(game, "/today"); }

base::Task<std::optional<GuessGame>> fetchGuessDay(std::int64_t day, GuessingGame game) {
  return readPuzzle(game, "/day/" + std::to_string(day));
}

base::Task<std::optional<GuessGame>> sendGuesses(std::int64_t day, std::vector<std::int64_t> guesses,
                                                 GuessingGame game) {
  // Carries the day with the whole list of guesses handed in, so the caller decides what the list
  // holds.
  base::Json body = {{"day", day}, {"guesses", guesses}};
  return postPuzzle(game, "/play", std::move(body));
}

base::Task<std::optional<GuessGame>> startPractice(std::vector<std::int64_t> seen, GameMix mix, GuessingGame game) {
  // The mix's fields and seen share one flat object. A default mix adds no keys, so only seen is
  // sent.
  base::Json body = mix.toJson();
  body["seen"] = seen;
  return postPuzzle(game, "/practice", std::move(body));
}

base::Task<std::optional<GuessGame>> sendPracticeGuesses(std::string token, std::vector<std::int64_t> guesses,
                                                         GuessingGame game) {
  base::Json body = {{"token", token}, {"guesses", guesses}};
  return postPuzzle(game, "/practice/play", std::move(body));
}

base::Task<std::vector<GuessDay>> fetchGuessArchive(GuessingGame game) {
  const Decoded answer = co_await api().getJson(path(game, "/archive"), kFresh);
  co_return answer ? parseGuessArchive(*answer) : std::vector<GuessDay>{};
}

base::Task<std::optional<GuessStats>> fetchGuessStats(GuessingGame game) {
  const Decoded answer = co_await api().getJson(path(game, "/stats"), kFresh);
  co_return answer ? GuessStats::fromJson(*answer) : std::nullopt;
}

}  // namespace bl
