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
#include "base/observe/value.h"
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
  std::optional<SeasonEpisode> place;
  std::optional<std::string> label;
  // Seconds the stream's timeline lies behind the party's.
  double timelineOffset = 0;
  std::shared_ptr<NativeVideo> engine;
  // Closes the screen for the party (once, with "back").
  std::function<void()> closeForParty;
  // The controls lock: while it is on, push-to-talk is off.
  base::Value<bool>* locked = nullptr;
  // The screen is mounted and not leaving.
  std::function<bool()> showing;
  // The caption lines on screen now.
  std::function<std::vector<std::string>()> captionLines;
  // Builds the screen again (the viewer's right to steer changed).
  std::function<void()> rebuild;
};
// What the party's overlay over the film is told by the screen.
struct StreamPartyOverlay {
  bool controlsShown = false;
  bool locked = false;
  // Where the overlay's top row sits: under the player's top bar.
  double top = 0;
  // The player area is a strip.
  bool strip = false;
  ui::Size window;
  // Opens or closes the party panel.
  std::function<void()> onOpenParty;
  bool panelShown = false;
};
// Where a joined party's panel goes in a window: beside the film, under it, or as a drawer.
enum class StreamPanelLayout { docked, stacked, drawer };
struct StreamPartyPlace {
  StreamPanelLayout layout = StreamPanelLayout::docked;
  ui::Size film;          // the film's area while the panel shows
  double panelWidth = 0;  // the panel's width beside the film
};
// A joined party: what the screen tells it and asks of it. Empty members: not joined.
struct StreamPartyLink {
  std::function<void()> stop;
  // False for a guest, who may not steer the party.
  std::function<bool()> canControl;
  std::function<void(bool wasPlaying)> viewerPlayPause;
  std::function<void(std::int64_t positionMs, std::string via)> viewerSeeked;
  std::function<void(std::string kind, std::string value)> viewerPicked;
  std::function<void(double rate)> viewerRate;
  // The party's views over the film.
  std::function<ui::Ref(StreamPartyOverlay)> overlay;
  // The party's panel: under the film when stacked (no close), else beside it with a close that hides it.
  std::function<ui::Ref(bool stacked, std::function<void()> close)> dock;
  // Where the panel goes in a window of this size (given with dock).
  std::function<StreamPartyPlace(ui::Size window)> place;
};
// What a TV is sent of the title playing.
struct StreamTvSend {
  std::int64_t contentId = 0;
  std::string title;
  std::optional<std::string> poster;
  std::int64_t positionMs = 0;
  std::optional<SeasonEpisode> place;
  std::size_t seriesIndex = 0;
  std::optional<std::string> seasonKey;
  std::optional<std::string> audioLanguage;
  // "off", a subtitle language, or none when the stream has no subtitles.
  std::optional<std::string> subtitles;
};
class StreamScreenHooks {
 public:
  // The party steers the engine while the screen lives, when it plays the party's title. Empty: no party.
  static base::Slot<StreamPartyLink(StreamPartyJoin)> joinParty;
  // Watches whether a TV can take the title; the answer stops the watch. Empty: never.
  static base::Slot<std::function<void()>(std::int64_t contentId, std::function<void(bool)> canCast)> watchCast;
  // Asks for a TV and sends it the title (or connects it); answers whether one was chosen,
  // after which the screen leaves for the TV's remote. Empty: never offered.
  static base::Slot<base::Task<bool>(ui::Context&, StreamTvSend)> playOnTv;
};

}  // namespace bl
