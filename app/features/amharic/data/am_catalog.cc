/*
 * Keeps a map from title id to translation state, filled first from the stored JSON text and then
 * from the service. Both sources pass through statesOf and take, and take notifies listeners only
 * when the map differs. load applies the stored copy before it waits for anything, then arms the
 * periodic timer and runs the first refresh. A read that fails, or an answer without "titles",
 * leaves both the map and the stored text as they were.
 */
#include "features/amharic/data/am_catalog.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

std::optional<AmState> stateNamed(const std::string& name) {
  if (name == "full") return AmState::full;
  if (name == "season") return AmState::season;
  if (name == "partial") return AmState::partial;
  if (name == "soon") return AmState::soon;
  return std::nullopt;
}

// Hands out the pointer by reference so that resetForTest can swap the object behind instance().
AmCatalog*& current() {
  static AmCatalog* catalog = new AmCatalog();
  return catalog;
}

}  // namespace

AmCatalog& AmCatalog::instance() { return *current(); }

void AmCatalog::resetForTest() {
  delete current();
  current() = new AmCatalog();
}

std::map<std::int64_t, AmState> AmCatalog::statesOf(const base::Json& answer) {
  std::map<std::int64_t, AmState> out;
  const base::Json* titles = answer.is_object() ? base::member(answer, "titles") : nullptr;
  if (!titles || !titles->is_array()) return out;
  for (const auto& t : *titles) {
    if (!t.is_object()) continue;
    const auto id = apiIntAt(t, "id");
    const base::Json* state = base::member(t, "state");
    if (!id || *id == 0 || !state || !state->is_string()) continue;
    // When an id repeats, the last entry with a known state wins: "full" then "soon" gives soon,
    // while "full" then an unknown word stays full.
    if (const auto s = stateNamed(state->get<std::string>())) out[*id] = *s;
  }
  return out;
}

void AmCatalog::take(std::map<std::int64_t, AmState> states) {
  if (states == _states) return;
  _states = std::move(states);
  _changes.notify();
}

AmState AmCatalog::stateOf(std::int64_t contentId) const {
  const auto it = _states.find(contentId);
  return it == _states.end() ? AmState::none : it->second;
}

base::Task<bool> AmCatalog::refresh() {
  Decoded answer;
  try {
    auto call = api().getJson("/api/am/catalog", {.fresh = true});
    answer = co_await call;
  } catch (...) {
    co_return false;
  }
  if (!answer || !answer->is_object() || !base::member(*answer, "titles")) co_return false;
  // The process-wide catalogue outlives the call; a test's reset does not, so read it anew.
  AmCatalog& self = instance();
  self.take(statesOf(*answer));
  // The whole answer is stored, not the filtered map, so load can put it through the same
  // statesOf.
  if (auto prefs = AppStorage::prefs()) prefs->setString(kKey, answer->dump());
  co_return true;
}

base::Task<> AmCatalog::load() {
  // The flag is never cleared, so a later call returns at once and cannot arm a second timer. It
  // does not wait for the first call's read.
  if (_loading) co_return;
  _loading = true;
  if (auto prefs = AppStorage::prefs()) {
    if (const auto saved = prefs->getString(kKey)) {
      if (const auto j = base::parseJson(*saved)) take(statesOf(*j));
    }
  }
  _refresh = base::Timer::periodic(kRefreshMs, [] { base::spawn(instance().refresh()); });
  auto first = refresh();
  co_await first;
}

}  // namespace bl
