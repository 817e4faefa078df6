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
  if (!_inFlight) {
    _inFlight = std::make_shared<base::Event>();
    base::spawn(fetch(_inFlight, viewer, _generation));
  }
  return waitFor(_inFlight);
}

base::Task<> CircleUnread::fetch(std::shared_ptr<base::Event> done, std::optional<std::string> viewer,
                                 std::int64_t generation) {
  const CircleUnread* self = this;
  try {
    auto reading = CircleApi::unread();
    const std::int64_t total = co_await reading;
    if (slot().get() != self) {  // dropped by a test meanwhile
      done->set();
      co_return;
    }
    if (generation == _generation && viewer == viewerId()) count.set(static_cast<int>(total));
  } catch (const std::exception&) {
    // The total stays as it was.
  }
  if (_inFlight == done) _inFlight.reset();
  done->set();
}

void CircleUnread::clear() {
  ++_generation;
  _inFlight.reset();
  count.set(0);
  CircleCache::instance().clear();
}

}  // namespace bl
