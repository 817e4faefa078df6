/*
 * Ties the cast controller to the signed-in account and turns a request to play a title into a
 * load for the TV. startCastHost connects two listeners, held in one process-wide state: one
 * passes on notices, the other resets the controller when the account changes. castStream offers
 * the controller a title together with a function that builds its load through titleLoad.
 * titleLoad limits how long it waits on the service, so a slow or failed answer costs details of
 * the place, not the load.
 */
#include "features/cast/cast_host.h"

#include "base/async/clock.h"
#include "base/async/event.h"
#include "core/api/premium_stream_api.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/auth_service.h"
#include "features/cast/cast_remote_screen.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/launch/hls_handoff.h"
#include "ui/element.h"

namespace bl {
namespace {

struct HostState {
  base::Subscription notices;
  base::Subscription auth;
  // The account the controller's state belongs to; none when signed out.
  std::optional<std::string> userId;
};

// Built on the first call, so it does not depend on the order in which statics start.
HostState& host() {
  static HostState state;
  return state;
}

// Returns a copy of the id, which stays valid when the user object is replaced.
std::optional<std::string> currentUserId() {
  const auto& user = AuthService::instance().user();
  return user ? std::optional<std::string>(user->id) : std::nullopt;
}

// The value of the task, or none when it fails or takes longer than ms.
template <typename T>
base::Task<std::optional<T>> within(std::function<base::Task<T>()> start, std::int64_t ms) {
  // Shared by the waiting caller, the running task and the timer, since the task may finish after
  // the caller has gone on.
  struct Race {
    base::Event done;
    std::optional<T> value;
  };
  auto race = std::make_shared<Race>();
  // Runs on its own: reaching the limit ends the wait, not the work, so a late progress refresh
  // can still complete.
  base::spawn(base::launch([race, start]() -> base::Task<> {
    try {
      T value = co_await start();
      // A value that arrives after the limit is dropped, because the caller may already have taken
      // the result.
      if (!race->done.isSet()) race->value = std::move(value);
    } catch (...) {
    }
    // Set after a failure too, so a task that throws at once does not hold the caller for the full
    // limit.
    race->done.set();
  }));
  base::Timer limit = base::Timer::once(ms, [race] { race->done.set(); });
  co_await race->done.wait();
  co_return std::move(race->value);
}

}  // namespace

void CastHost::resetForTest() { host() = HostState{}; }

void showCastNotice(const ui::GlobalKey& navigator, const std::string& text) {
  if (ui::Element* root = navigator.currentElement()) showAppSnackBar(*root, text);
}

void startCastHost() {
  CastController& controller = cast();
  base::spawn(controller.wake());
  HostState& state = host();
  state.notices = controller.notices().connect([](const std::string& text) { CastHost::say(text); });
  // Recorded before listening, so a first event for the same account does not count as a change.
  state.userId = currentUserId();
  // TVs, declines and the known flag belong to one account.
  state.auth = AuthService::instance().listen([] {
    std::optional<std::string> id = currentUserId();
    // Auth events also come when the same viewer's session is refreshed. From "a" to "a" keeps the
    // TVs; from "a" to "b", or to signed out, resets them.
    if (id == host().userId) return;
    host().userId = std::move(id);
    cast().reset();
  });
}

bool castStream(const CastStreamRequest& request, const std::function<void()>& openRemote) {
  SentTitle sent{.contentId = request.contentId, .title = request.title, .poster = request.poster};
  const std::int64_t id = request.contentId;
  // Key and index are copied because the load function may run after the request reference has
  // ended.
  auto key = request.seasonKey;
  auto index = request.episodeIndex;
  const bool taken = cast().castTitle(std::nullopt, std::move(sent),
                                      base::keeping([id, key, index] { return titleLoad(id, key, index); }));
  if (taken && openRemote) openRemote();
  return taken;
}

base::Task<bool> castStreamFromLaunch(LaunchView view, CastRequest request) {
  CastStreamRequest asked{
      .contentId = request.contentId, .seasonKey = request.seasonKey, .episodeIndex = request.episodeIndex};
  // Empty text counts as absent, so the optional stays unset instead of holding an empty string.
  if (!request.posterUrl.empty()) asked.poster = request.posterUrl;
  if (!request.title.empty()) asked.title = request.title;
  co_return castStream(asked, [view] {
    // The launching view may be gone by now; the title is still cast, but no remote opens.
    if (ui::Context* cx = view.context()) base::spawn(openCastRemote(*cx));
  });
}

base::Task<CastLoad> titleLoad(std::int64_t contentId, std::optional<std::string> seasonKey,
                               std::optional<std::int64_t> episodeIndex) {
  std::optional<CastPlace> place;
  // A named episode needs both parts. With key "s2" and no index, the key is ignored and the last
  // watched place is used.
  if (!seasonKey || !episodeIndex) {
    std::function<base::Task<bool>()> sync = base::keeping([]() -> base::Task<bool> {
      co_await PlaybackProgressSync::instance().refresh();
      co_return true;
    });
    // The result is ignored on purpose: after a refresh, a failure or the time limit, the entry
    // held locally is used. With no entry, the place stays empty and the title loads alone.
    co_await within<bool>(std::move(sync), CastHost::kPlaceWaitMs);
    if (std::optional<ContinueEntry> entry = ContinueWatching::instance().entryFor(contentId)) {
      place = CastPlace{.episodeIndex = entry->episodeIndex, .seasonKey = entry->seasonKey};
      if (auto numbers = parseEpisodeLabel(entry->episodeLabel)) {
        place->season = numbers->season;
        place->episode = numbers->episode;
      }
    }
  } else {
    // Filled in before the lookup, so if the catalogue is silent for 3 s, "s2" with index 3 still
    // loads by key and index, without numbers.
    place = CastPlace{.episodeIndex = episodeIndex, .seasonKey = seasonKey};
    const std::string key = *seasonKey;
    const std::int64_t index = *episodeIndex;
    using Numbers = std::optional<std::pair<std::int64_t, std::int64_t>>;
    std::function<base::Task<Numbers>()> read = [contentId, key, index] {
      return namedEpisodePlace(contentId, key, index);
    };
    std::optional<Numbers> numbers = co_await within<Numbers>(std::move(read), CastHost::kPlaceWaitMs);
    // The outer optional is empty on timeout or failure, the inner one when the episode has no
    // known numbers.
    if (numbers && *numbers) {
      place->season = (*numbers)->first;
      place->episode = (*numbers)->second;
    }
  }
  co_return loadFromTitle(contentId, place);
}

base::Task<std::optional<std::pair<std::int64_t, std::int64_t>>> namedEpisodePlace(std::int64_t contentId,
                                                                                   std::string seasonKey,
                                                                                   std::int64_t episodeIndex) {
  try {
    std::shared_ptr<StreamCatalogue> catalogue = co_await PremiumStreamApi::catalogue(contentId);
    // Null for a film catalogue, which has no episode numbers. The pointer looks into catalogue,
    // which must stay alive until episodePlace has run.
    auto* series = dynamic_cast<const SeriesCatalogue*>(catalogue.get());
    if (!series) co_return std::nullopt;
    std::vector<StreamEpisode> episodes = co_await PremiumStreamApi::episodes(contentId, seasonKey);
    // Checked while still signed, before the cast to size_t, where -1 would become a huge index.
    // With 8 episodes, 0 to 7 pass.
    if (episodeIndex < 0 || episodeIndex >= static_cast<std::int64_t>(episodes.size())) co_return std::nullopt;
    const EpisodePlace place = episodePlace(*series, seasonKey, episodes[static_cast<std::size_t>(episodeIndex)],
                                            static_cast<std::size_t>(episodeIndex));
    co_return std::make_pair(place.first, place.second);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

}  // namespace bl
