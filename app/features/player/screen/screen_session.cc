// The hand-over to a session claimed for another option (the session itself
// is the SessionKeeper's), and the quality switch's entry.
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"

namespace bl {

base::Task<> PlayerScreenState::handOver(std::size_t index, StreamOption option, StreamSession session,
                                         std::optional<std::int64_t> atMs) {
  _parts->recorder.record();
  resetStallGuard();
  _startAt = atMs.value_or(_player->state().position);
  _parts->sessions.handOver(std::move(session));
  setState([&] {
    _optionIndex = index;
    _error.reset();
    _errorOffline = false;
    _aspect.reset();
    if (option.variantKey) _parts->episodes.moveToVariant(*option.variantKey, option.channelId, option.messageId);
  });
  co_await start();
}

base::Task<> PlayerScreenState::switchQualityTo(const StreamOption& option) {
  return _parts->quality.switchQualityTo(option);
}

}  // namespace bl
