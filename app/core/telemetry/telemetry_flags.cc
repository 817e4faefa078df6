/*
 * Holds the switches in process-wide state that starts with all on; values from the service and
 * from preferences both go through apply. The service takes precedence: applying its value marks
 * the state, and a stored copy is then dropped even if its read has already begun.
 */
#include "core/telemetry/telemetry_flags.h"

#include <memory>

#include "base/async/event.h"
#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "core/storage/prefs_repair.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

struct State {
  bool hang = true;
  bool api = true;
  bool trail = true;
  bool appliedFromLineUp = false;
  std::shared_ptr<base::Event> loaded;
};

State& s() {
  static State state;
  return state;
}

base::Json stored() {
  base::Json j = base::Json::object();
  j["hangWatchdog"] = s().hang;
  j["apiFailureReports"] = s().api;
  j["trail"] = s().trail;
  return j;
}

base::Task<void> readStored(std::shared_ptr<base::Event> done) {
  try {
    auto repair = PrefsRepair::run();
    co_await repair;
    auto prefs = AppStorage::prefs();
    // Tested after the await, since the line-up may be applied while the repair runs.
    if (prefs && !s().appliedFromLineUp) {
      if (auto text = prefs->getString(TelemetryFlags::kPrefKey)) {
        auto value = base::parseJsonOrThrow(*text);
        if (!s().appliedFromLineUp) {
          // Applied without storing: this is the stored copy.
          TelemetryFlags::apply(value, false);
        }
      }
    }
  } catch (const std::exception& e) {
    base::debugLog("telemetry", std::string("flags not read: ") + e.what());
  }
  // Reached after a failure too; otherwise every caller of load would wait for ever.
  done->set();
}

}  // namespace

bool TelemetryFlags::hangWatchdog() { return s().hang; }
bool TelemetryFlags::apiFailureReports() { return s().api; }
bool TelemetryFlags::trail() { return s().trail; }

base::Value<int>& TelemetryFlags::revision() {
  static base::Value<int> r{0};
  return r;
}

base::Task<void> TelemetryFlags::load() {
  auto loaded = s().loaded;
  if (!loaded) {
    // Set before the read is spawned, so a second call finds the event and starts no read of its
    // own.
    loaded = s().loaded = std::make_shared<base::Event>();
    base::spawn(readStored(loaded));
  }
  co_await loaded->wait();
}

void TelemetryFlags::applyFrom(const base::Json* value) {
  s().appliedFromLineUp = true;
  apply(value ? *value : base::Json(), true);
}

void TelemetryFlags::apply(const base::Json& value, bool store) {
  auto on = [&](const char* key) {
    const base::Json* m = value.is_object() ? base::member(value, key) : nullptr;
    // A missing member, 0 or null counts as on, so an empty object turns all three back on.
    return !(m && m->is_boolean() && !m->get<bool>());
  };
  const bool hang = on("hangWatchdog"), api = on("apiFailureReports"), trail = on("trail");
  if (hang != s().hang || api != s().api || trail != s().trail) {
    s().hang = hang;
    s().api = api;
    s().trail = trail;
    // Raised after all three are assigned, so an observer reads the new values; two switches
    // changing together raise it once.
    revision().set(revision().get() + 1);
  }
  if (!store) return;
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) return;
    const std::string text = base::dumpJson(stored());
    if (prefs->getString(kPrefKey) != text) prefs->setString(kPrefKey, text);
  } catch (const std::exception& e) {
    base::debugLog("telemetry", std::string("flags not kept: ") + e.what());
  }
}

void TelemetryFlags::resetForTest() {
  s() = State{};
  revision().set(0);
}

}  // namespace bl
