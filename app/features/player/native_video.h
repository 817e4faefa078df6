#pragma once
// The second video engine: a player that lives in the host program, driven
// over the method channel "brisalune/native_video" and reporting over the
// event channel "brisalune/native_video/events". The desktop host serves
// neither, so open() fails with the channel's missing-handler error there and
// the caller reopens the file on libmpv. The full contract is kept for a host
// that does serve them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/observe/signal.h"
#include "base/observe/slot.h"
#include "base/observe/subscription.h"
#include "core/api/premium_stream_api.h"
#include "features/player/controls_source.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/player_prefs.h"
#include "features/player/launch/launch_services.h"
#include "features/player/screen/player_screen.h"
#include "ui/channels/encodable.h"

namespace bl {

struct NativeTrack {
  std::int64_t index = -1;
  std::optional<std::string> language;
  std::optional<std::string> label;
  std::int64_t height = 0;
  std::int64_t width = 0;
  bool selected = false;

  static NativeTrack fromMap(const ui::Encodable& map);
};

struct NativeTracks {
  std::vector<NativeTrack> audios, texts, videos;
};

struct NativeVideoSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  double ratio = 1.0;
};

struct NativeError {
  std::string code;
  bool firstFrame = false;
};

struct NativeSteppedDown {
  std::int64_t height = 0;
  std::string code;
};

class NativeVideo final : public ControlsSource {
 public:
  static constexpr const char* kChannel = "brisalune/native_video";
  static constexpr const char* kEvents = "brisalune/native_video/events";

  // Fails when "create" fails (on this desktop: the missing-handler error) or
  // answers no "id" ("The engine did not start").
  // Tells the engine, once it has been opened, of a stream link's newer signature.
  static void noteLink(const std::string& url);
  static base::Task<std::shared_ptr<NativeVideo>> open(std::string address, bool hls, std::int64_t startMs,
                                                       std::vector<std::string> audioLangs);
  ~NativeVideo() override;

  const std::int64_t id;
  std::int64_t textureId;
  bool playWhenReady = true;
  std::int64_t height = 0;
  std::int64_t link = 0;
  NativeTracks tracks;
  bool firstFrameSeen() const { return _firstFrame; }
  bool disposed() const { return _disposed; }

  base::Task<> play();
  base::Task<> pause();
  base::Task<> playOrPause();
  base::Task<bool> seekExact(std::int64_t positionMs);
  base::Task<bool> seekSafely(std::int64_t positionMs) override;
  base::Task<> setRate(double rate);
  base::Task<> selectAudio(std::int64_t index);
  base::Task<> selectText(std::optional<std::int64_t> index);
  base::Task<> setQuality(std::int64_t height);
  // Without a "maxHeight" handler: "quality" with the fallback, when given.
  base::Task<> setMaxHeight(std::int64_t height, std::optional<std::int64_t> fallback = std::nullopt);
  base::Task<> reload(std::int64_t positionMs);
  // Image bytes, or none when disposed, refused or unhandled.
  base::Task<std::optional<ui::Bytes>> grabFrame(std::int64_t maxWidth);
  base::Task<> dispose();

  std::int64_t position() const override { return _position; }
  std::int64_t duration() const override { return _duration; }
  std::int64_t buffer() const override { return _buffer; }
  bool playing() const override { return _playing; }
  bool buffering() const override { return _buffering; }
  base::Signal<std::int64_t>& positionStream() override { return positionEvents; }
  base::Signal<std::int64_t>& durationStream() override { return durationEvents; }
  base::Signal<std::int64_t>& bufferStream() override { return bufferEvents; }
  base::Signal<bool>& playingStream() override { return playingEvents; }
  base::Signal<bool>& bufferingStream() override { return bufferingEvents; }
  AudioBoost& boost() override { return *_boost; }

  base::Signal<std::int64_t> positionEvents, durationEvents, bufferEvents;
  base::Signal<bool> playingEvents, bufferingEvents;
  base::Signal<std::int64_t> textureEvents;
  base::Signal<NativeVideoSize> sizeEvents;
  base::Signal<const NativeTracks&> tracksEvents;
  base::Signal<const std::vector<std::string>&> cuesEvents;
  base::Signal<NativeError> errorEvents;
  base::Signal<NativeSteppedDown> steppedDownEvents;
  base::Signal<> completedEvents;
  // Once, when the engine shows its first frame.
  base::Signal<> firstFrameEvents;
  base::Signal<std::int64_t> heightEvents;

  // The volume a "set volume" command of the boost sends: (percent / 100)^3.
  static double volumeOf(const std::string& percentText);

 private:
  explicit NativeVideo(std::int64_t id);
  void onEvent(const ui::Encodable& event);
  void set(std::int64_t position, std::int64_t duration, std::int64_t buffer, bool playing, bool buffering);
  void setBuffering(bool flag);
  base::Task<> send(std::string method, ui::EncodableMap args = {});

  std::int64_t _position = 0, _duration = 0, _buffer = 0;
  bool _playing = false;
  bool _buffering = true;
  bool _engineBuffering = true;
  bool _disposed = false;
  bool _firstFrame = false;
  bool _ended = false;
  std::shared_ptr<AudioBoost> _boost;
  base::Subscription _subscription;
};

// How the stream player screen closes.
struct StreamPlayerExit {
  std::string reason;  // "back", "next", "prev", "episode", "ended", "failed"
  std::int64_t positionMs = 0;
  std::int64_t durationMs = 0;
  std::optional<std::string> error;
  bool firstFrame = false;
  // The episode the viewer picked ("episode").
  std::optional<std::string> seasonKey;
  std::vector<StreamEpisode> episodes;
  std::optional<std::size_t> index;
  // A sleep timer still set, for the next screen to carry on.
  std::optional<ArmedSleepTimer> sleep;
};

// What the stream player screen is opened with.
struct StreamPlayerArgs {
  std::string address;
  bool hls = false;
  std::string title;
  std::optional<std::string> episodeLabel;
  std::int64_t startMs = 0;
  std::vector<std::string> audioLangs;
  std::optional<std::int64_t> contentId;
  bool autoWatch = false;
  bool autoSkipIntro = false;
  std::int64_t firstFrameLimitMs = 15'000;
  bool fullscreen = true;
  std::optional<SeriesPlayback> series;
  // A sleep timer still running in the player that handed over.
  std::optional<ArmedSleepTimer> sleep;
  // Records progress (position, duration) for whoever opened the screen.
  std::function<void(std::int64_t positionMs, std::int64_t durationMs)> onProgress;
  // The stream's folder and timeline (an HLS hand-off); none for a single address.
  std::optional<HlsPlayback> playback;
  // The episode playing, when known.
  std::optional<SeasonEpisode> place;
  std::optional<std::string> poster;
  // Told after every seek.
  std::function<void(std::int64_t positionMs)> onSeek;
};

// What a relaunch hands the other engine.
struct OtherEngineRelaunch {
  std::int64_t atMs = 0;
  std::optional<std::string> localEpisodeId;
  std::optional<std::int64_t> contentId;
  bool film = false;
};

class StreamPlayerHooks {
 public:
  // Shows the stream player screen. Empty: the screen on the root navigator
  // (presentStreamPlayer).
  static base::Slot<base::Task<std::optional<StreamPlayerExit>>(LaunchView, StreamPlayerArgs)> present;
};

// Plays a local file on the native-video engine.
base::Task<std::optional<StreamPlayerExit>> playOnOtherEngine(LaunchView view, std::string localPath, std::string title,
                                                              OtherEngineRelaunch relaunch);

}  // namespace bl
