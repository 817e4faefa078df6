#pragma once
// The Amharic edition's catalogue: how far each title is translated. The saved
// copy answers first; a fresh copy comes from the service at the start and
// every 30 minutes, and a failed read keeps what there is.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/notifier.h"

namespace bl {

// How far a title is translated; none when the edition's catalogue lacks it.
enum class AmState { none, full, season, partial, soon };

class AmCatalog {
 public:
  static constexpr const char* kKey = "am:catalog:v1";
  static constexpr std::int64_t kRefreshMs = 1'800'000;

  static AmCatalog& instance();
  // The saved copy, then the service's, then the service's every kRefreshMs.
  base::Task<> load();
  // One read of the service's copy; true when it was taken.
  base::Task<bool> refresh();
  AmState stateOf(std::int64_t contentId) const;
  // Heard whenever the states change.
  base::Notifier& changes() { return _changes; }

  // The states of a catalogue answer ({"titles": [{"id": 101, "state": "full"}]}); unknown states are left out.
  static std::map<std::int64_t, AmState> statesOf(const base::Json& answer);
  static void resetForTest();

 private:
  void take(std::map<std::int64_t, AmState> states);

  std::map<std::int64_t, AmState> _states;
  base::Notifier _changes;
  base::Timer _refresh;
  bool _loading = false;
};

}  // namespace bl
