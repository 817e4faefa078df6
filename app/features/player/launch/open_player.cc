/*
 * Carries one launch from its arguments to the closing of its last player screen. openPlayer puts
 * the arguments in a shared Opening and runs launch inside the gate. There a loop builds a
 * configuration, shows the screen and reads its answer: none ends the loop, and a relaunch request
 * becomes the input of the next round. The other engine can take a round in between, and the offer
 * of another app waits until the loop and full screen are over.
 */
#include "features/player/launch/open_player.h"

#include <memory>

#include "base/log/log.h"
#include "core/mac_window.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/native_video.h"
#include "ui/navigation/navigator.h"

namespace bl {

PlayerScreenConfig playerConfigFor(const OpenPlayerArgs& a, const std::optional<PlayerRelaunch>& r) {
  PlayerScreenConfig c{.localPath = a.localPath,
                       .localIsSeries = a.localIsSeries,
                       .localRun = a.localRun,
                       .localExpectedBytes = a.localExpectedBytes,
                       .localPartial = a.localPartial,
                       .options = a.options,
                       .series = a.series,
                       .title = a.title,
                       .contentId = a.contentId,
                       .posterUrl = a.posterUrl,
                       .startOver = a.startOver,
                       .recordProgress = a.recordProgress,
                       .handoffMarker = a.handoffMarker,
                       .onEnded = a.onEnded,
                       .hlsEpisode = a.hlsEpisode};
  // From here the relaunch overrides the arguments. Series, path and run replace theirs only when
  // present, while position and decoding mode are taken over as they are.
  if (!r) return c;
  if (r->series) c.series = r->series;
  c.atMs = r->atMs;
  // A resume position beats starting over: with startOver set and atMs 90000 the screen reopens at
  // 90000, not at the beginning. A position of 0 also counts, since the optional is tested and not
  // its value.
  c.startOver = r->atMs ? false : a.startOver;
  c.softwareDecode = r->softwareDecode;
  if (r->localPath) c.localPath = r->localPath;
  if (r->localRun) c.localRun = r->localRun;
  return c;
}

namespace {

struct Opening {
  OpenPlayerArgs args;
  LaunchView view;
};

base::Task<std::optional<PlayerRelaunch>> pushScreen(LaunchView view, PlayerScreenConfig config) {
  ui::Context* cx = view.context();
  // A view that is gone answers like a screen that simply closed, which ends the launch loop.
  if (!cx) co_return std::nullopt;
  auto route = playerRoute(std::move(config));
  auto pushing = ui::Navigator::rootOf(*cx).stack().pushFor<PlayerRelaunch>(route);
  co_return co_await pushing;
}

base::Task<> logCannotPlay(LaunchView, std::string path, std::string) {
  base::debugLog("player", "no other app is offered for " + path);
  co_return;
}

// The other engine plays the local file; when it fails, libmpv reopens it with software decoding.
base::Task<std::optional<PlayerRelaunch>> tryOtherEngine(const Opening& o, const PlayerRelaunch& r, std::string path) {
  OtherEngineRelaunch relaunch{.atMs = r.atMs.value_or(0),
                               .localEpisodeId = r.localEpisodeId,
                               .contentId = o.args.contentId,
                               .film = !r.series && !r.localRun};
  auto playing = playOnOtherEngine(o.view, path, o.args.title, relaunch);
  std::optional<StreamPlayerExit> exit = co_await playing;
  // Only a failure leads to another round; no exit, or any other reason, ends the launch.
  if (!exit || exit->reason != "failed") co_return std::nullopt;
  // A failure before any progress keeps the requested position: with r.atMs 600000, an exit at 0
  // reopens at 600000 and one at 615000 reopens at 615000.
  PlayerRelaunch next{.atMs = exit->positionMs > 0 ? std::optional<std::int64_t>(exit->positionMs) : r.atMs,
                      .series = r.series,
                      .softwareDecode = true,
                      .localPath = path,
                      .localRun = r.localRun};
  co_return next;
}

base::Task<> launch(std::shared_ptr<Opening> o) {
  const bool full = co_await MacWindow::isFullscreen();
  // Remembers whether this launch switched to full screen, so a window that was already full
  // screen stays so afterwards.
  const bool entered = !full;
  if (entered) co_await MacWindow::setFullscreen(true);
  std::optional<PlayerRelaunch> pending;
  std::optional<std::string> offer;
  // The gate is asked before every showing. The first yes frees it, so a reopened screen passes
  // only while no other launch is busy opening.
  while (PlayerLaunchGate::opened()) {
    auto showing = PlayerPageHooks::present(o->view, playerConfigFor(o->args, pending));
    std::optional<PlayerRelaunch> result = co_await showing;
    if (!result) {
      ui::Context* cx = o->view.context();
      if (o->args.handingOver && cx) o->args.handingOver(ui::Navigator::rootOf(*cx));
      break;
    }
    const std::optional<std::string> path = result->localPath ? result->localPath : o->args.localPath;
    if (result->otherApp) {
      offer = path;
      break;
    }
    // Without a local path there is nothing to hand to the other engine, so the request falls
    // through and reopens the player screen.
    if (result->otherEngine && path) {
      auto trying = tryOtherEngine(*o, *result, *path);
      pending = co_await trying;
      if (!pending) break;
      continue;
    }
    pending = std::move(result);
  }
  if (entered) co_await MacWindow::setFullscreen(false);
  if (offer && o->view.mounted()) {
    auto showing = PlayerPageHooks::showCannotPlay(o->view, *offer, o->args.title);
    co_await showing;
  }
}

}  // namespace

base::Slot<base::Task<std::optional<PlayerRelaunch>>(LaunchView, PlayerScreenConfig)> PlayerPageHooks::present{
    "PlayerPageHooks.present", base::testSeam(), pushScreen};
base::Slot<base::Task<>(LaunchView, std::string, std::string)> PlayerPageHooks::showCannotPlay{
    "PlayerPageHooks.showCannotPlay", logCannotPlay};

OpenPlayerArgs localCopyArgs(const LocalCopy& copy, std::optional<std::string> fallbackArt) {
  return {.contentId = copy.contentId,
          .posterUrl = copy.posterUrl ? copy.posterUrl : std::move(fallbackArt),
          .title = copy.title,
          .localPath = copy.path,
          .localRun = copy.run,
          .localIsSeries = copy.isSeries,
          .localExpectedBytes = copy.expectedBytes};
}

base::Task<> openPlayer(LaunchView view, OpenPlayerArgs args) {
  // Shared, so that the arguments live as long as the launch coroutine, which holds its own
  // reference. The gate's answer is dropped: a refused launch completes just like a closed one.
  auto o = std::make_shared<Opening>(Opening{std::move(args), view});
  auto gated = PlayerLaunchGate::run([o]() { return launch(o); }, view.aliveCheck());
  co_await gated;
}

}  // namespace bl
