#pragma once
// A poster's Stream button, handed to the stream launch.

#include <functional>

#include "base/async/task.h"
#include "core/widgets/content_card.h"

namespace bl {

base::Task<> streamFromPoster(ui::Context& cx, base::AliveGuard alive, PosterStreamRequest request,
                              std::function<void()> onSettled);

}  // namespace bl
