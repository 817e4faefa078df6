/*
 * Fetches the lobby's posters and the picks after a round, and builds the lobby's view of today's
 * puzzles with their status and button texts. Each load fills a Today struct, recording caught
 * failures as flags; status and action then work from that snapshot, with the clock read again for
 * the countdown. For the guessing games, tries, solved and finished choose between the device's
 * play and the service's, so the texts should go through them and not read the game's own fields.
 */
#include "features/games/data/games_api.h"

#include <algorithm>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "features/games/data/rank_api.h"

namespace bl {

std::vector<LobbyTitle> parseGamesLobby(const base::Json& j) {
  std::vector<LobbyTitle> out;
  const auto* list = base::member(j, "titles");
  if (!list || !list->is_array()) return out;
  for (const auto& e : *list) {
    const auto* poster = base::member(e, "poster");
    if (!e.is_object() || !poster || !poster->is_string()) continue;
    const auto id = apiIntAt(e, "content_id");
    // An entry needs a text poster and an id of at least 1; otherwise only that entry is dropped,
    // not the list.
    if (!id || *id < 1) continue;
    LobbyTitle t{.contentId = *id, .poster = poster->get<std::string>()};
    if (const auto* title = base::member(e, "title"); title && title->is_string()) t.title = title->get<std::string>();
    // A rating sent as text leaves the field unset, which stays distinct from a rating of 0.
    if (const auto* r = base::member(e, "rating"); r && r->is_number()) t.rating = r->get<double>();
    out.push_back(std::move(t));
  }
  return out;
}

base::Task<std::vector<LobbyTitle>> fetchGamesLobby() {
  const Decoded d = co_await api().getJson("/api/games/lobby");
  co_return d ? parseGamesLobby(*d) : std::vector<LobbyTitle>{};
}

std::vector<std::int64_t> pickSeeds(const std::vector<std::int64_t>& seeds) {
  std::vector<std::int64_t> kept;
  for (std::int64_t s : seeds) {
    // The search is linear, which is fine because kept never grows past 12. First appearances keep
    // their order: 5, 0, 5, 7 gives 5, 7.
    if (s > 0 && std::find(kept.begin(), kept.end(), s) == kept.end()) kept.push_back(s);
    if (kept.size() == 12) break;
  }
  return kept;
}

base::Task<std::vector<ApiContent>> fetchGamePicks(std::vector<std::int64_t> seeds) {
  const auto kept = pickSeeds(seeds);
  // With no usable seed left the service is not asked.
  if (kept.empty()) co_return std::vector<ApiContent>{};
  base::Json body = {{"seeds", kept}};
  const Decoded d = co_await api().postJsonRead("/api/games/picks", std::move(body));
  co_return d ? gameContentList(base::member(*d, "items")) : std::vector<ApiContent>{};
}

}  // namespace bl

#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "features/games/data/guess_api.h"

namespace bl {

namespace {

bool notReadyFailure(const ApiException& e) { return e.status() == 503 || e.failure() == ApiFailure::server; }

}  // namespace

// A moment already past gives 0, which the status texts take to mean the next puzzle is ready.
std::int64_t guessUntil(std::int64_t atMs) { return std::max<std::int64_t>(0, atMs - base::clock().wallMs()); }

std::string guessCountdown(std::int64_t leftMs) {
  // Whole seconds only. 249000 ms is 249 s, so m is 4 and sec is 9, padded to "4m 09s"; from one
  // hour up the seconds are left out.
  const std::int64_t s = leftMs / 1000;
  const std::int64_t h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
  if (h > 0) return std::to_string(h) + "h " + std::to_string(m) + "m";
  return std::to_string(m) + "m " + (sec < 10 ? "0" : "") + std::to_string(sec) + "s";
}

std::int64_t sceneSecondsAfter(std::int64_t tries) {
  static constexpr std::int64_t steps[] = {1, 2, 4, 7, 11, 16};
  // The clamp keeps the index inside the six steps: no tries gives 1 second, five or more give 16.
  return steps[std::clamp<std::int64_t>(tries, 0, 5)];
}

base::Task<GuessToday> GuessToday::load(bool signedIn, GuessingGame kind) {
  GuessToday out{.loaded = true, .kind = kind, .signedIn = signedIn};
  try {
    out.game = co_await fetchGuessToday(kind);
  } catch (const ApiException& e) {
    // A failure that is not a "not ready" one, such as a 404, leaves both flags false; status then
    // says the puzzle did not load.
    out.notReady = notReadyFailure(e);
  } catch (const base::JsonTypeError& e) {
    base::debugLog("games", std::string("today's ") + slug(kind) + " puzzle did not read: " + e.what());
    out.failed = true;
  }
  // Device plays are keyed by day, so the lookup has to wait until the game has told which day it
  // is. A play from another day is not picked up.
  if (out.game && !signedIn) {
    const auto plays = GuessLocalPlays(AppStorage::prefs(), kind).read();
    if (auto it = plays.find(out.game->day); it != plays.end()) out.localPlay = it->second;
  }
  co_return out;
}

std::int64_t GuessToday::tries() const {
  if (!signedIn && localPlay) return std::int64_t(localPlay->guesses.size());
  return game ? std::int64_t(game->tries.size()) : 0;
}
// The conditional binds last: the whole test before the question mark picks the source, and
// without a local play or a game the answer is false.
bool GuessToday::solved() const { return !signedIn && localPlay ? localPlay->solved : game && game->solved; }
bool GuessToday::finished() const { return !signedIn && localPlay ? localPlay->finished : game && game->finished; }

std::string GuessToday::status() const {
  const bool film = kind == GuessingGame::film;
  if (!loaded) return {};
  if (!game) {
    if (notReady) return tr(film ? "Today's film is not ready yet." : "Today's scene is not ready yet.");
    return tr(film ? "Today's film did not load." : "Today's scene did not load.");
  }
  const std::int64_t n = tries();
  if (!finished()) {
    if (n == 0) return tr("New today");
    // Each try opens one more frame and the first is open from the start, so two tries read as 3
    // frames seen.
    if (film) return trf("{0} of {1} frames seen", {n + 1, game->max});
    return trf("{0} of {1} seconds open", {sceneSecondsAfter(n), std::int64_t{16}});
  }
  std::string result;
  if (!solved()) {
    result = tr("Not this time.");
  } else if (film) {
    result = trf("Solved on frame {0}.", {n});
  } else {
    // The winning try was made with what the earlier ones had opened, hence n - 1: solved on the
    // third try means sceneSecondsAfter(2), 4 seconds.
    result = n <= 1 ? tr("Solved from one second.") : trf("Solved with {0} seconds.", {sceneSecondsAfter(n - 1)});
  }
  const std::int64_t left = guessUntil(game->nextAtMs);
  const std::string countdown = left > 0
                                    ? trf(film ? "A new film in {0}." : "A new scene in {0}.", {guessCountdown(left)})
                                    : tr(film ? "A new film is ready." : "A new scene is ready.");
  return result + " " + countdown;
}

// With no game loaded, finished is false and tries is 0, so the button says "Play".
std::string GuessToday::action() const {
  if (finished()) return tr("See today's");
  return tr(tries() == 0 ? "Play" : "Carry on");
}

base::Task<DetectiveToday> DetectiveToday::load(bool signedIn) {
  DetectiveToday out{.loaded = true};
  try {
    out.kase = co_await loadDetectiveToday(signedIn);
  } catch (const ApiException& e) {
    out.notReady = notReadyFailure(e);
  } catch (const base::JsonTypeError& e) {
    base::debugLog("games", std::string("today's case did not read: ") + e.what());
    out.failed = true;
  }
  co_return out;
}

std::string DetectiveToday::status() const {
  if (!loaded) return {};
  if (!kase) return tr(notReady ? "Today's case is not ready yet." : "Today's case did not load.");
  const auto n = std::int64_t(kase->guesses.size());
  if (!kase->finished) {
    if (n == 0) return tr("New today");
    // Counts down, unlike the guessing games: 3 guesses of 10 read as 7 left.
    return trf("{0} of {1} guesses left", {kase->max - n, kase->max});
  }
  std::string result = !kase->solved ? tr("Not this time.")
                       : n == 1      ? tr("Solved on the first guess.")
                                     : trf("Solved in {0} guesses.", {n});
  const std::int64_t left = guessUntil(kase->nextAtMs);
  return result + " " + (left > 0 ? trf("A new case in {0}.", {guessCountdown(left)}) : tr("A new case is ready."));
}

std::string DetectiveToday::action() const {
  if (kase && kase->finished) return tr("See today's");
  return tr(kase && !kase->guesses.empty() ? "Carry on" : "Play");
}

}  // namespace bl
