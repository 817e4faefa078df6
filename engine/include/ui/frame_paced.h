#pragma once
// Work that many views start on one event (every card in view hearing the mouse first seen) taken
// a few at a time, one batch a frame, so no single frame pays for all of it.
//
//   _turn = ui::FramePaced::take(context().stage(), [this] { setState([&] { _hidden = true; }); });

#include <functional>

#include "base/observe/subscription.h"

namespace ui {

class Stage;

class FramePaced {
 public:
  static constexpr int kPerFrame = 6;
  // step runs at the start of a coming frame of stage: the first kPerFrame asked for since its last
  // frame in the next one, the next kPerFrame in the frame after, and so on. Dropping the
  // subscription before then runs nothing.
  static base::Subscription take(Stage& stage, std::function<void()> step);
};

}  // namespace ui
