/*
 * Collects small JSON events in one process-wide State and posts them in batches. start launches
 * begin, which settles the key and the device id, queues the open event and arms the timer that
 * spawns sendNow. Events can be queued before that, but sendNow holds them back until a device id
 * is set. AmPlayCount sits in front and turns a player's ticks into play and beat events.
 */
#include "features/amharic/data/am_stats.h"

#include <glib.h>

#include <utility>

#include "base/async/clock.h"
#include "core/api/api_client.h"
#include "core/edition.h"
#include "core/install_tags.h"
#include "core/storage/app_storage.h"
#include "core/utils/pattern.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

struct State {
  bool started = false;
  bool sending = false;
  std::string device;
  std::optional<std::string> key;
  std::vector<base::Json> events;
  base::Timer timer;
};

State*& state() {
  static State* s = new State();
  return s;
}

// Upper-case digits pass as well, though newDeviceId writes lower case.
bool isDeviceId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char ch : id) {
    if (!g_ascii_isxdigit(ch)) return false;
  }
  return true;
}

std::string newDeviceId() {
  static const char* hex = "0123456789abcdef";
  std::string id;
  // The upper bound is exclusive, so the index runs from 0 to 15.
  for (int i = 0; i < 32; ++i) id += hex[g_random_int_range(0, 16)];
  return id;
}

void queue(base::Json event) {
  // All events pass through here, so this one test keeps the queue empty outside the edition.
  if (!AppEdition::amharic) return;
  state()->events.push_back(std::move(event));
}

base::Json numberOrNull(std::optional<int> v) { return v ? base::Json(*v) : base::Json(nullptr); }

base::Task<> begin() {
  auto source = AppSource::load();
  co_await source;
  auto loadingKey = DeviceKey::load();
  std::optional<std::string> key = co_await loadingKey;
  // Fetched only after both waits: a reset during them swaps the state, and a reference taken
  // earlier would fill the retired one.
  State& s = *state();
  s.key = std::move(key);
  auto prefs = AppStorage::prefs();
  std::string id = prefs ? prefs->getString(AmStats::kDeviceKey).value_or("") : "";
  // Without prefs the new id lasts for this run only.
  if (!isDeviceId(id)) {
    id = newDeviceId();
    if (prefs) prefs->setString(AmStats::kDeviceKey, id);
  }
  s.device = id;
  queue({{"t", "open"}});
  s.timer = base::Timer::periodic(AmStats::kSendMs, [] { base::spawn(AmStats::sendNow()); });
}

}  // namespace

void AmStats::start() {
  if (!AppEdition::amharic || state()->started) return;
  // Set before the spawn, because begin suspends and a second start in the meantime would queue
  // another open event.
  state()->started = true;
  base::spawn(begin());
}

void AmStats::play(std::int64_t contentId, const std::string& audio, std::optional<int> episode,
                   std::optional<int> season) {
  queue({{"t", "play"}, {"c", contentId}, {"s", numberOrNull(season)}, {"e", numberOrNull(episode)}, {"a", audio}});
}

void AmStats::beat(std::int64_t contentId, const std::string& audio, std::optional<int> episode,
                   std::optional<int> season, int seconds) {
  queue({{"t", "beat"},
         {"c", contentId},
         {"s", numberOrNull(season)},
         {"e", numberOrNull(episode)},
         {"a", audio},
         {"n", seconds}});
}

void AmStats::rowTap(const std::string& row, std::int64_t contentId) {
  queue({{"t", "row"}, {"r", row}, {"c", contentId}});
}

void AmStats::search(const std::string& query, int translated) {
  const std::string q = trimText(query);
  // Counts characters, not bytes: one Ethiopic letter takes three bytes in UTF-8 but still counts
  // as 1.
  if (g_utf8_strlen(q.c_str(), static_cast<gssize>(q.size())) < 2) return;
  queue({{"t", "search"}, {"q", q}, {"n", translated}});
}

base::Task<bool> AmStats::sendNow() {
  State* s = state();
  // An empty device id means begin has not got that far. The events stay queued although the
  // answer is true.
  if (s->events.empty() || s->device.empty()) co_return true;
  if (s->sending) co_return false;
  s->sending = true;
  // Events queued during the post land behind this count. With 5 sent and 1 added meanwhile,
  // erasing the first 5 leaves the new one for the next send.
  const std::size_t count = s->events.size();
  base::Json body = {{"device", s->device},
                     {"source", AppSource::tag() ? base::Json(*AppSource::tag()) : base::Json(nullptr)},
                     {"key", s->key ? base::Json(*s->key) : base::Json(nullptr)},
                     {"events", base::Json(s->events)}};
  bool sent = false;
  try {
    auto call = api().postJson("/api/am/stats", body, false);
    co_await call;
    sent = true;
  } catch (...) {
  }
  // A test's reset drops the old state; only the one that sent forgets what it sent.
  if (s != state()) co_return sent;
  s->sending = false;
  if (sent) s->events.erase(s->events.begin(), s->events.begin() + static_cast<std::ptrdiff_t>(count));
  co_return sent;
}

void AmPlayCount::tick(std::int64_t contentId, const std::string& audio, std::optional<int> episode,
                       std::optional<int> season) {
  if (!AppEdition::amharic) return;
  // exchange returns the old value while setting the flag, so only the first tick queues a play.
  if (!std::exchange(_played, true)) AmStats::play(contentId, audio, episode, season);
  _seconds += kTickSeconds;
  // Ticks add 10 each, so the sixth reaches 60, queues a beat of 60 seconds and starts the count
  // again. A remainder below 60 is not reported.
  if (_seconds < kBeatSeconds) return;
  AmStats::beat(contentId, audio, episode, season, _seconds);
  _seconds = 0;
}

const std::vector<base::Json>& AmStats::queued() { return state()->events; }
const std::string& AmStats::deviceId() { return state()->device; }

void AmStats::resetForTest() {
  // Left for a send under way to see that it was reset.
  // Never destroyed: a list freed at exit would leave them unreachable, a leak to the checker.
  static auto* retired = new std::vector<State*>;
  retired->push_back(state());
  // The retired object stays allocated, so its timer has to be stopped by hand. Its callback would
  // otherwise go on sending the new state's events.
  state()->timer.cancel();
  state() = new State();
}

}  // namespace bl
