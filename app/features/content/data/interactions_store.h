#pragma once
// The viewer's marks on titles (watchlist, watched, liked): loaded from the
// service for the signed-in account, changed optimistically (shown at once,
// sent, put back when the call fails), announced through InteractionEvents.
//
//   bool on = co_await InteractionsStore::instance().toggle(Interaction::liked, 42);
//   InteractionEvents::instance().listen([] { auto& c = InteractionEvents::instance().last(); ... });

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "base/observe/subscription.h"
#include "core/api/api_interactions.h"

namespace bl {

enum class Interaction { watchlist, watched, liked };

// The path segment of a kind's endpoints.
const char* pathOf(Interaction kind);

struct InteractionChange {
  Interaction interaction = Interaction::watchlist;
  std::int64_t contentId = 0;
  bool active = false;
  bool rollback = false;
  bool settled = false;
  bool operator==(const InteractionChange&) const = default;
  std::string toString() const;
};

// Announces mark changes: last() is the change, or none when every mark may have changed.
class InteractionEvents : public base::Notifier {
 public:
  static InteractionEvents& instance();
  static void resetForTest();
  void emit(InteractionChange change);
  void wholesale();
  const std::optional<InteractionChange>& last() const { return _last; }
  std::int64_t changeCount() const { return _changeCount; }

 private:
  std::optional<InteractionChange> _last;
  std::int64_t _changeCount = 0;
};

struct LoadOptions {
  bool force = false;
};

class InteractionsStore : public base::Notifier {
 public:
  static InteractionsStore& instance();
  static void resetForTest();

  bool has(Interaction kind, std::int64_t id) const { return _marks.at(kind).contains(id); }
  const std::set<std::int64_t>& ids() const { return _marks.at(Interaction::watched); }
  std::size_t count() const { return ids().size(); }
  const std::map<Interaction, int>& pendingWrites() const { return _pendingWrites; }
  const std::optional<std::string>& ownerId() const { return _ownerId; }
  bool loaded() const { return _loaded; }
  bool loading() const { return _loading; }

  // Never fails.
  base::Task<> load(LoadOptions options = {});
  // The new membership; fails with the service's error after putting the mark back.
  base::Task<bool> toggle(Interaction kind, std::int64_t id);
  void clear();
  void clearKind(Interaction kind);

 private:
  InteractionsStore();
  using Mark = std::pair<Interaction, std::int64_t>;
  // A write in flight: how many, and the state the latest one shows.
  struct Pending {
    int count = 0;
    bool active = false;
  };

  void _onAuth();
  void set(Interaction kind, std::int64_t id, bool active);
  void beginWrite(Interaction kind, std::int64_t id, bool active);
  void _retireWrite(Interaction kind, std::int64_t id);
  void replaceMarks(const ApiInteractions& answer);
  base::Task<> _settleWatchlistClear(std::int64_t id, std::int64_t generation);

  std::optional<std::string> _ownerId;
  std::map<Interaction, std::set<std::int64_t>> _marks;
  bool _loaded = false;
  bool _loading = false;
  std::int64_t _generation = 0;
  std::map<Interaction, int> _pendingWrites;
  std::map<Mark, Pending> _inFlight;
  base::Subscription _auth;
};

}  // namespace bl
