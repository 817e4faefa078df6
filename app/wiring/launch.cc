// Playback launch: a poster's stream, the start-over question, the stream links' notes.
#include "wiring/wiring.h"

#include "core/api/hls_links.h"
#include "core/widgets/content_card.h"
#include "features/auth/session_doors.h"
#include "features/player/launch/poster_stream.h"
#include "features/player/launch/start_over_dialog.h"
#include "features/player/native_video.h"

namespace bl::wiring {

void launch(base::Subscriptions& fills) {
  fills += PosterHooks::signedIn.fill(signedIn);
  fills += PosterHooks::startStream.fill(streamFromPoster);
  fills += LaunchHooks::askStartOver.fill(askStartOverDialog);
  fills += HlsLinks::onNote.fill(NativeVideo::noteLink);
}

}  // namespace bl::wiring
