/*
 * Turns a title or a continue-watching entry into a running playback or a download sheet.
 * heroActionFor picks the label and handler from whether an entry exists at the time of the call,
 * and its resume handler ends in resumeContinueEntry. The alive guard travels with the context
 * into each launch, because the view may go away while a launch is waiting.
 */
#include "features/home/screen/home_actions.h"

#include "core/i18n/tr.h"
#include "core/widgets/content_card.h"
#include "features/player/launch/launch_services.h"
#include "features/player/launch/player_launch_gate.h"
#include "features/player/launch/stream_launch.h"

namespace bl {

// Tries three places in order and stops at the first that takes the entry: a cast device, a
// finished download, then the stream.
base::Task<> resumeContinueEntry(ui::Context& cx, base::AliveGuard alive, ContinueEntry entry) {
  LaunchView view(&cx, alive);
  const std::string picture = entry.poster.value_or(entry.backdrop.value_or(""));
  CastRequest cast{entry.contentId, picture, entry.title, entry.seasonKey, entry.episodeIndex};
  auto casting = LaunchHooks::castStream(view, cast);
  if (co_await casting) co_return;
  auto local = HomeActionHooks::resumeFromDownload(view, entry);
  if (co_await local) co_return;
  // Both waits above may outlast the view, so this is asked again before a stream is started on
  // its context.
  if (!view.mounted()) co_return;
  StreamLaunchOptions options;
  options.unlockPosterUrl = "";
  auto starting = startStream(view, entry.contentId, picture, entry.title, std::move(options));
  co_await starting;
}

void heroDownload(ui::Context& cx, const ApiContent& t) {
  PosterHooks::showDownloadSheet(
      cx, {.contentId = t.contentId,
           .isSeries = isSeriesType(t.contentType),
           .posterUrl = t.poster,
           .runtimeMinutes = t.runtimeMinutes ? std::optional<int>(static_cast<int>(*t.runtimeMinutes)) : std::nullopt,
           .title = t.title});
}

HeroAction heroActionFor(ui::Context& cx, base::AliveGuard alive, const ApiContent& t) {
  auto entry = ContinueWatching::instance().entryFor(t.contentId);
  if (!entry) {
    return {tr("Play"), [&cx, alive, t]() -> base::Task<> {
              StreamLaunchOptions options;
              options.unlockPosterUrl = t.poster;
              options.runtimeMinutes = t.runtimeMinutes;
              // Shared by the waiting handler, the spawned task and the options' callback, so it
              // lives until the last of them is done.
              auto settled = std::make_shared<base::Event>();
              options.onSettled = [settled] { settled->set(); };
              base::spawn(base::launch([&cx, alive, t, options, settled]() -> base::Task<> {
                try {
                  co_await startStream(LaunchView(&cx, alive), t.contentId, t.backdrop.value_or(t.poster), t.title,
                                       options);
                } catch (const std::exception&) {
                }
                // Also set when the start throws or returns without calling onSettled; otherwise
                // the press would wait forever.
                settled->set();
              }));
              co_await settled->wait();
            }};
  }
  std::string label = tr("Resume");
  if (entry->episodeLabel) {
    label = tr("Resume {0}");
    // 3 is the length of "{0}": an episode label "E4" gives "Resume E4".
    label.replace(label.find("{0}"), 3, *entry->episodeLabel);
  }
  return {label, [&cx, alive, e = *entry]() -> base::Task<> {
            auto resume = [&cx, alive, e]() -> base::Task<> { co_await resumeContinueEntry(cx, alive, e); };
            auto check = [alive] { return bool(alive); };
            // Spawned and not awaited, so this handler finishes at once, while Play's lasts until
            // the start has settled.
            base::spawn(PlayerLaunchGate::run(resume, check));
            co_return;
          }};
}

}  // namespace bl
