#pragma once
// The stream player screen: one title on the native-video engine (an HLS
// stream, or a local file a relaunch sends to the other engine). It closes
// with a StreamPlayerExit. This desktop's host serves no native-video
// channel, so here it leaves at once with ("failed", "open") and the opener
// reopens the title on libmpv.
//
//   auto exit = co_await presentStreamPlayer(view, args);

#include <functional>
#include <memory>
#include <optional>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/player/native_video.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl {

class StreamPlayerScreen : public ui::StatefulView {
 public:
  explicit StreamPlayerScreen(StreamPlayerArgs a) : args(std::move(a)) {}
  const StreamPlayerArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// A full-window route, always dark, that pops with the screen's exit.
std::shared_ptr<ui::PageRoute> streamPlayerRoute(StreamPlayerArgs args);

// Shows the screen on the root navigator and completes with its exit. Without
// a view to show it from, only the engine is opened (and closed again).
base::Task<std::optional<StreamPlayerExit>> presentStreamPlayer(LaunchView view, StreamPlayerArgs args);

// What the screen asks of the watch party and the TV controller while it plays.
struct StreamPartyJoin {
  std::optional<std::int64_t> contentId;
  std::shared_ptr<NativeVideo> engine;
};
class StreamScreenHooks {
 public:
  // The party steers the engine while the screen lives; the answer stops it. Empty: no party.
  static base::Slot<std::function<void()>(StreamPartyJoin)> joinParty;
  // Watches whether a TV can take the title; the answer stops the watch. Empty: never.
  static base::Slot<std::function<void()>(std::int64_t contentId, std::function<void(bool)> canCast)> watchCast;
};

}  // namespace bl
