/*
 * Turns a press on a poster into a stream launch: the request's fields go to startStream, an
 * absent poster becomes an empty string, and an absent runtime leaves that option unset.
 */
#include "features/player/launch/poster_stream.h"

#include <utility>

#include "features/player/launch/stream_launch.h"

namespace bl {

base::Task<> streamFromPoster(ui::Context& cx, base::AliveGuard alive, PosterStreamRequest request,
                              std::function<void()> onSettled) {
  StreamLaunchOptions options{.onSettled = std::move(onSettled)};
  if (request.runtimeMinutes) options.runtimeMinutes = *request.runtimeMinutes;
  return startStream(LaunchView(&cx, std::move(alive)), request.contentId, request.posterUrl.value_or(""),
                     request.title, std::move(options));
}

}  // namespace bl
