/*
 * Finds out which episode of a series is free, launches it under process-wide free-episode state,
 * and tells the viewer how that ended. The answer for a title is kept in a map and shared by
 * callers that ask at the same time. A run sets the claim and the current place, and clears both
 * when its action ends, while the refusal and the finished flag stay for the caller to read. Since
 * that state is static, it describes one run at a time. The row check goes through the same run,
 * so it resets the refusal and the finished flag too.
 */
#include "features/player/launch/free_episode.h"

#include <map>
#include <memory>

#include "base/async/event.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/premium_stream_api.h"
#include "core/i18n/tr.h"
#include "features/auth/auth_service.h"
#include "features/player/data/episode_meta.h"
#include "features/player/launch/hls_handoff.h"
#include "features/player/launch/stream_launch.h"
#include "ui/idle_work.h"

namespace bl {

namespace {

// One request for one title, shared by its waiters. The event is set on success and failure alike;
// an empty place means that no free episode was learnt.
struct Pending {
  base::Event done;
  std::optional<FreePlace> place;
};

std::map<std::int64_t, std::shared_ptr<Pending>>& known() {
  static std::map<std::int64_t, std::shared_ptr<Pending>> m;
  return m;
}

std::optional<std::int64_t> integerAt(const base::Json& o, const char* key) {
  auto it = o.find(key);
  // A number written as 2.0 or a string "2" counts as absent.
  if (it == o.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

base::Task<> ask(std::int64_t contentId, std::shared_ptr<Pending> pending) {
  // A page asks as it opens: the request is set up after the frame that shows it.
  auto turning = ui::IdleWork::turn();
  co_await turning;
  bool failed = false;
  try {
    auto getting = api().getJson("/api/free-episode/" + std::to_string(contentId));
    Decoded answer = co_await getting;
    // No answer, or one without a free episode, is not a failure: the entry stays in the map and
    // the title is not asked about again.
    if (answer) pending->place = FreePlace::fromJson(contentId, *answer);
  } catch (...) {
    failed = true;
  }
  if (failed) {
    auto it = known().find(contentId);
    // The map may hold a newer request for this title after a reset, and that one must stay.
    // Erasing comes before the event is set, so a waiter that asks again starts a fresh request.
    if (it != known().end() && it->second == pending) known().erase(it);
  }
  pending->done.set();
}

void note(std::string event) {
  // Spawned, so the sheet does not wait for the post; the event name is captured by value because
  // it must outlive this call.
  base::spawn(base::launch([event]() -> base::Task<> {
    auto posting = api().postJsonQuiet("/api/moments/free-episode-end", base::Json{{"event", event}});
    co_await posting;
  }));
}

// The season variant key and episode index of the free episode.
base::Task<std::optional<SeasonAt>> whereIs(FreePlace place) {
  try {
    auto reading = PremiumStreamApi::catalogue(place.contentId);
    auto catalogue = co_await reading;
    auto series = std::dynamic_pointer_cast<SeriesCatalogue>(catalogue);
    if (!series) co_return std::nullopt;
    for (const SeasonVariant& v : series->variants) {
      // A season can have more than one variant; the search goes on until one holds the episode.
      if (v.extras || v.season != place.season) continue;
      auto loading = PremiumStreamApi::episodes(place.contentId, v.key);
      auto episodes = co_await loading;
      for (std::size_t i = 0; i < episodes.size(); ++i) {
        // Compares the numbered place, not the list index: if a list opens with "S01E00", season 1
        // episode 1 is found at index 1.
        if (episodePlace(*series, v.key, episodes[i], i) == EpisodePlace{place.season, place.episode}) {
          co_return SeasonAt{v.key, static_cast<std::int64_t>(i)};
        }
      }
    }
  } catch (...) {
    // The error becomes the run's refusal and the function still returns nothing, which lets the
    // caller tell a failed lookup from an episode that is not there.
    FreeEpisode::refusal = FreeEpisode::refusalOf(std::current_exception()).value_or(FreeRefusal::failed);
  }
  co_return std::nullopt;
}

base::Task<> busySheet(LaunchView view, PremiumUnlock unlock) {
  OfferSheet sheet{.title = tr("Many people are watching right now"),
                   .text = tr("Try again a little later, or watch it now with Premium."),
                   .action = tr("Get Premium"),
                   .dismiss = tr("Later")};
  auto offering = LaunchHooks::showOfferSheet(view, std::move(sheet));
  if (co_await offering && view.mounted()) {
    auto opening = LaunchHooks::openPremium(view, std::move(unlock));
    co_await opening;
  }
}

base::Task<> ended(LaunchView view, FreePlace place, PremiumUnlock unlock) {
  auto promoLoad = LaunchHooks::promoPrice();
  auto metaLoad = BrisaluneEpisodeApi::episodeMeta(place.contentId, static_cast<int>(place.season));
  std::optional<std::string> price = co_await promoLoad;
  EpisodeMetaMap meta;
  // The metadata only supplies a picture, so a failure leaves the map empty and the sheet is still
  // shown.
  try {
    meta = co_await metaLoad;
  } catch (...) {
  }
  if (!view.mounted()) co_return;
  const std::int64_t next = place.episode + 1;
  note("shown");
  if (price) {
    const std::string etb = " ETB";
    // The size test comes first because the subtraction would wrap on a shorter text. "199 ETB"
    // becomes "199 birr"; other prices pass unchanged.
    if (price->size() >= etb.size() && price->compare(price->size() - etb.size(), etb.size(), etb) == 0) {
      *price = price->substr(0, price->size() - etb.size()) + " birr";
    }
  }
  std::optional<std::string> still;
  if (auto it = meta.find(episodeMetaKey(place.season, next)); it != meta.end()) {
    still = it->second.stillThumb ? it->second.stillThumb : it->second.still;
  }
  auto sheet = LaunchHooks::showFreeEpisodeEnd(view, next, price, still);
  if (co_await sheet && view.mounted()) {
    note("tap");
    auto opening = LaunchHooks::openPremium(view, std::move(unlock));
    co_await opening;
  }
}

}  // namespace

std::optional<FreePlace> FreePlace::fromJson(std::int64_t contentId, const base::Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto it = answer.find("free");
  if (it == answer.end() || !it->is_object()) return std::nullopt;
  auto season = integerAt(*it, "season");
  auto episode = integerAt(*it, "episode");
  if (!season || !episode) return std::nullopt;
  auto maxHeight = integerAt(*it, "maxHeight");
  // A height that is absent, not an integer or below 1 falls back to 540; 720 is kept.
  return FreePlace{contentId, *season, *episode, maxHeight && *maxHeight >= 1 ? *maxHeight : 540};
}

std::string toString(FreeRefusal r) {
  switch (r) {
    case FreeRefusal::none:
      return "FreeRefusal.none";
    case FreeRefusal::busy:
      return "FreeRefusal.busy";
    case FreeRefusal::premium:
      return "FreeRefusal.premium";
    case FreeRefusal::failed:
      return "FreeRefusal.failed";
  }
  // Reached only by a value outside the enum.
  return "FreeRefusal.failed";
}

base::Task<std::optional<FreePlace>> FreeEpisode::of(std::int64_t contentId) {
  if (!LaunchHooks::supportOfferedHere()) co_return std::nullopt;
  std::shared_ptr<Pending> pending;
  if (auto it = known().find(contentId); it != known().end()) {
    pending = it->second;
  } else {
    pending = std::make_shared<Pending>();
    // Registered before the request starts, so a second caller joins it and a failing request can
    // find its own entry to remove.
    known()[contentId] = pending;
    base::spawn(ask(contentId, pending));
  }
  // The local pointer keeps the request alive even if its map entry is erased during the wait.
  co_await pending->done.wait();
  co_return pending->place;
}

base::Task<> FreeEpisode::run(FreePlace place, std::function<base::Task<>()> action) {
  current = place;
  refusal.reset();
  finished = false;
  ApiClient::freeEpisodeClaim = true;
  // Forgotten on entry so that answers fetched without the claim do not serve this run, and again
  // on exit so that the run's answers do not serve ordinary playback.
  api().forgetStreamAnswers();
  std::exception_ptr failure;
  try {
    auto acting = action();
    co_await acting;
  } catch (...) {
    // Held back until the claim and the place are cleared; otherwise a throwing action would leave
    // later requests marked as free-episode ones.
    failure = std::current_exception();
  }
  ApiClient::freeEpisodeClaim = false;
  current.reset();
  api().forgetStreamAnswers();
  if (failure) std::rethrow_exception(failure);
}

std::optional<FreeRefusal> FreeEpisode::refusalOf(std::exception_ptr error) {
  try {
    // Rethrowing is how the type is examined. The pointer must not be null, as rethrowing a null
    // one is undefined.
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    if (e.status() == 429) return FreeRefusal::busy;
    if (e.status() == 403) return FreeRefusal::premium;
  } catch (...) {
  }
  return std::nullopt;
}

void FreeEpisode::resetForTest() {
  known().clear();
  current.reset();
  refusal.reset();
  finished = false;
  ApiClient::freeEpisodeClaim = false;
}

base::Task<> startFreeEpisode(LaunchView view, std::function<void()> onSettled, FreePlace place, std::string imageUrl,
                              std::string title, std::optional<std::string> poster, std::optional<SeasonAt> at) {
  if (!AuthService::instance().user()) {
    // Settles before the sign-in opens. A viewer who signs in goes on to the step below, which may
    // settle again, so the callback must bear a second call.
    if (onSettled) onSettled();
    auto signing = LaunchHooks::signIn(view);
    const bool signedIn = co_await signing;
    if (!signedIn || !view.mounted() || !AuthService::instance().user()) co_return;
  }
  // Captures by reference, which holds because the run is awaited inside this coroutine and its
  // locals outlive the step.
  auto step = [&]() -> base::Task<> {
    std::optional<SeasonAt> pair = at;
    if (!pair) {
      auto finding = whereIs(place);
      pair = co_await finding;
    }
    if (view.mounted() && pair) {
      auto launching = startStream(
          view, place.contentId, imageUrl, title,
          {.seasonKey = pair->first, .episodeIndex = pair->second, .unlockPosterUrl = poster, .onSettled = onSettled});
      co_await launching;
      co_return;
    }
    // The lookup finished without an error but found no such episode. An earlier refusal, such as
    // busy, must not be overwritten.
    if (view.mounted() && !FreeEpisode::refusal) FreeEpisode::refusal = FreeRefusal::none;
    if (onSettled) onSettled();
  };
  auto running = FreeEpisode::run(place, step);
  co_await running;
  if (!view.mounted()) co_return;
  PremiumUnlock unlock{.title = title, .posterUrl = poster};
  // A refusal takes precedence; the finished flag counts only when there is none.
  if (FreeEpisode::refusal) {
    switch (*FreeEpisode::refusal) {
      case FreeRefusal::busy: {
        auto sheet = busySheet(view, unlock);
        co_await sheet;
        break;
      }
      case FreeRefusal::premium: {
        auto opening = LaunchHooks::openPremium(view, unlock);
        co_await opening;
        break;
      }
      case FreeRefusal::none:
        LaunchHooks::snackBar(view, {.title = tr("Free first episode"),
                                     .kind = AppSnackKind::info,
                                     .detail = tr("The free episode isn't ready to stream yet.")});
        break;
      case FreeRefusal::failed:
        LaunchHooks::snackBar(view, {.title = tr("Could not start the stream."),
                                     .kind = AppSnackKind::error,
                                     .detail = tr("Check your connection and try again.")});
        break;
    }
  } else if (FreeEpisode::finished) {
    auto sheet = ended(view, place, unlock);
    co_await sheet;
  }
}

base::Task<bool> isFreeEpisodeRow(FreePlace place, std::string seasonKey, std::int64_t index) {
  bool answer = false;
  // The lookup needs the claim as well, so it runs as an action. Its result comes back through the
  // captured local, because an action returns nothing.
  auto check = [&]() -> base::Task<> {
    try {
      auto reading = PremiumStreamApi::catalogue(place.contentId);
      auto catalogue = co_await reading;
      auto series = std::dynamic_pointer_cast<SeriesCatalogue>(catalogue);
      if (!series) co_return;
      auto v = series->variant(seasonKey);
      // Extras are never the free episode, whatever their numbering says.
      if (!v || v->extras) co_return;
      auto loading = PremiumStreamApi::episodes(place.contentId, seasonKey);
      auto episodes = co_await loading;
      // The row index comes from the caller and may not fit the list loaded here.
      if (index < 0 || static_cast<std::size_t>(index) >= episodes.size()) co_return;
      answer = episodePlace(*series, seasonKey, episodes[static_cast<std::size_t>(index)],
                            static_cast<std::size_t>(index)) == EpisodePlace{place.season, place.episode};
    } catch (...) {
      // A row that cannot be checked is reported as not free.
      answer = false;
    }
  };
  auto running = FreeEpisode::run(place, check);
  co_await running;
  co_return answer;
}

}  // namespace bl
