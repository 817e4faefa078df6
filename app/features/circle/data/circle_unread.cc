#include "features/circle/data/circle_unread.h"

#include "features/auth/auth_service.h"
#include "features/circle/data/circle_api.h"
#include "features/circle/data/circle_cache.h"

namespace bl {

namespace {

std::optional<std::string> viewerId() {
  const auto& user = AuthService::instance().user();
  return user ? std::optional(user->id) : std::nullopt;
}

std::unique_ptr<CircleUnread>& slot() {
  static std::unique_ptr<CircleUnread> unread;
  return unread;
}

base::Task<> finished() { co_return; }
base::Task<> waitFor(std::shared_ptr<base::Event> event) { co_await event->wait(); }

}  // namespace

CircleUnread& CircleUnread::instance() {
  if (!slot()) slot() = std::make_unique<CircleUnread>();
  return *slot();
}

void CircleUnread::resetForTest() { slot().reset(); }

base::Task<> CircleUnread::refresh() {
  const std::optional<std::string> viewer = viewerId();
  if (!viewer) {
    count.set(0);
    return finished();
  }
  if (_inFlight) return waitFor(_inFlight);
  // An answer the client still remembers ends the fetch before spawn returns, and the fetch
  // lets go of the request in flight: wait on this call's own event.
  auto mine = std::make_shared<base::Event>();
  _inFlight = mine;
  base::spawn(fetch(mine, viewer, _generation));
  return waitFor(mine);
}

base::Task<> CircleUnread::fetch(std::shared_ptr<base::Event> done, std::optional<std::string> viewer,
                                 std::int64_t generation) {
  const CircleUnread* self = this;
  std::optional<std::int64_t> total;
  try {
    auto reading = CircleApi::unread();
    total = co_await reading;
  } catch (const std::exception&) {
    // The total stays as it was.
  }
  if (slot().get() == self) {  // not dropped by a test meanwhile
    if (total && generation == _generation && viewer == viewerId()) count.set(static_cast<int>(*total));
    if (_inFlight == done) _inFlight.reset();
  }
  done->set();
}

void CircleUnread::clear() {
  ++_generation;
  _inFlight.reset();
  count.set(0);
  CircleCache::instance().clear();
}

}  // namespace bl
