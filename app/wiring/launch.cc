// Playback launch: a poster's stream, the start-over question, the stream links' notes.
#include "wiring/wiring.h"

#include <utility>

#include "core/api/hls_links.h"
#include "core/widgets/content_card.h"
#include "features/auth/session_doors.h"
#include "features/player/native_video.h"
#include "features/player/start_over_dialog.h"
#include "features/player/stream_launch.h"

namespace bl::wiring {

namespace {

// The player's launch is being divided into its rooms: this body moves there with it.
base::Task<> streamFromPoster(ui::Context& cx, base::AliveGuard alive, PosterStreamRequest r,
                              std::function<void()> onSettled) {
  StreamLaunchOptions options{.onSettled = std::move(onSettled)};
  if (r.runtimeMinutes) options.runtimeMinutes = *r.runtimeMinutes;
  return startStream(LaunchView(&cx, std::move(alive)), r.contentId, r.posterUrl.value_or(""), r.title,
                     std::move(options));
}

}  // namespace

void launch(base::Subscriptions& fills) {
  fills += PosterHooks::signedIn.fill(signedIn);
  fills += PosterHooks::startStream.fill(streamFromPoster);
  fills += LaunchHooks::askStartOver.fill(askStartOverDialog);
  fills += HlsLinks::onNote.fill(NativeVideo::noteLink);
}

}  // namespace bl::wiring
