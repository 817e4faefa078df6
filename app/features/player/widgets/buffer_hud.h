#pragma once
// The buffer readout over a streamed title: after a quarter of a second of
// waiting it tells how much is buffered, how far ahead and how fast, and goes
// as soon as the position moves on while playing.
//
//   BufferHud({.buffering = &player.stream.buffering, .bufferingNow = s.buffering,
//              .snapshot = [&] { return snapshotOf(player); }, .speed = readCacheSpeed})

#include <cstdint>
#include <functional>
#include <optional>

#include "base/async/task.h"
#include "base/observe/signal.h"
#include "features/player/data/playback_monitors.h"
#include "ui/view.h"

namespace bl {

struct BufferHudOptions {
  base::Signal<bool>* buffering = nullptr;
  bool bufferingNow = false;
  // The player has not opened its first file yet.
  bool connecting = false;
  // The controls are on screen: title and bar only.
  bool compact = false;
  std::optional<std::int64_t> sizeBytes;
  std::function<BufferSnapshot()> snapshot;
  // The cache fill speed in bytes a second, when known.
  std::function<base::Task<std::optional<double>>()> speed;
};

class BufferHud : public ui::StatefulView {
 public:
  explicit BufferHud(BufferHudOptions o, ui::Key key = {}) : StatefulView(std::move(key)), options(std::move(o)) {}
  const BufferHudOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
