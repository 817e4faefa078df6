/*
 * Drives a video engine on the other side of a message channel. Commands go out as method calls
 * carrying the player's id; answers about playback come back on one event stream shared by the
 * players, and each NativeVideo picks out the events with its own id. onEvent turns these into
 * cached fields and typed signals, emitting most values only when they change. open() is the entry
 * point, and dispose() ends both directions: later commands through send() do nothing and late
 * events are ignored.
 */
#include "features/player/native_video.h"

#include <cmath>
#include <stdexcept>

#include "features/player/data/audio_language.h"
#include "features/player/data/stream_option.h"
#include "features/player/stream/stream_player_screen.h"
#include "ui/channels/event_channel.h"
#include "ui/channels/method_channel.h"

namespace bl {

namespace {

ui::MethodChannel commands() { return ui::MethodChannel(ui::Messenger::instance().logic(), NativeVideo::kChannel); }

// The one shared event stream (map events only) and its permanent listener.
struct Events {
  base::Signal<const ui::Encodable&> stream;
  base::Subscription keepAlive;
  // True from the first open until the channel reports an error; noteLink also reads it to decide
  // whether the engine may be called at all.
  bool listening = false;
};

Events& events() {
  static Events e;
  return e;
}

void ensureListening() {
  Events& e = events();
  if (e.listening) return;
  // Set before listen(), so that an error reported while listen() is still running can clear it
  // and is not overwritten afterwards.
  e.listening = true;
  e.keepAlive = ui::EventChannel(ui::Messenger::instance().logic(), NativeVideo::kEvents)
                    .listen({.onEvent =
                                 [](const ui::Encodable& event) {
                                   if (event.isMap()) events().stream.emit(event);
                                 },
                             // Nobody serves the events (this desktop): the next open asks again.
                             .onError = [](const ui::ChannelError&) { events().listening = false; }});
}

// A missing key or a value that is not a list gives an empty list, and entries that are not maps
// are skipped, so the result can be shorter than what was sent.
std::vector<NativeTrack> trackList(const ui::Encodable& map, std::string_view key) {
  std::vector<NativeTrack> out;
  const ui::Encodable* v = map.find(key);
  if (!v || !v->isList()) return out;
  for (const ui::Encodable& t : v->asList()) {
    if (t.isMap()) out.push_back(NativeTrack::fromMap(t));
  }
  return out;
}

// Doubles get the six decimals of std::to_string, so 1.5 becomes "1.500000". Values of other
// kinds, lists and maps included, become "null".
std::string asText(const ui::Encodable& v) {
  if (v.isString()) return v.asString();
  if (v.isInt()) return std::to_string(v.asInt());
  if (v.isDouble()) {
    std::string s = std::to_string(v.asDouble());
    return s;
  }
  if (v.isBool()) return v.asBool() ? "true" : "false";
  return "null";
}

}  // namespace

NativeTrack NativeTrack::fromMap(const ui::Encodable& map) {
  NativeTrack t;
  // -1 marks a track whose index did not arrive as an integer; height and width fall back to 0 in
  // the same way.
  t.index = map.at("index").intOr().value_or(-1);
  t.language = map.at("language").stringOr();
  t.label = map.at("label").stringOr();
  t.height = map.at("height").intOr().value_or(0);
  t.width = map.at("width").intOr().value_or(0);
  t.selected = map.at("selected").boolOr().value_or(false);
  return t;
}

// Maps a percentage to a gain on a cubic curve: "100" gives 1.0, "50" gives 0.125 and "130" gives
// about 2.197. Text without a leading number makes stod throw, and "inf" or "nan" fails the finite
// test; both leave 100, so the gain is 1.0.
double NativeVideo::volumeOf(const std::string& percentText) {
  double percent = 100;
  try {
    std::size_t used = 0;
    double v = std::stod(percentText, &used);
    if (used > 0 && std::isfinite(v)) percent = v;
  } catch (...) {
  }
  return std::pow(percent / 100.0, 3);
}

NativeVideo::NativeVideo(std::int64_t id_) : id(id_), textureId(id_) {
  // No filter graph here: the boost drives the engine's own volume.
  _boost = std::make_shared<AudioBoost>(
      [this](MpvCommand c) -> base::Task<> {
        // Only a three-part "set", "volume", value command can be carried out here. Anything else
        // throws, which tells the boost that the command was not applied.
        if (c.size() != 3 || c[0] != "set" || c[1] != "volume") {
          throw std::runtime_error("No filter graph on this engine");
        }
        auto call = send("volume", {{"volume", volumeOf(c[2])}});
        co_await call;
      },
      true);
  // The stream carries events for every open player. An event without an integer id counts as -1
  // and so does not match a player with an ordinary id.
  _subscription = events().stream.connect([this](const ui::Encodable& e) {
    if (e.at("id").intOr().value_or(-1) == id) onEvent(e);
  });
}

// Sends nothing to the engine; the engine's player is released through dispose(), which has to be
// called before the last reference goes.
NativeVideo::~NativeVideo() = default;

void NativeVideo::noteLink(const std::string& url) {
  // The engine hears of fresher links once it has been asked to play.
  if (events().listening) commands().notify("link", ui::EncodableMap{{"url", url}});
}

base::Task<std::shared_ptr<NativeVideo>> NativeVideo::open(std::string address, bool hls, std::int64_t startMs,
                                                           std::vector<std::string> audioLangs) {
  // Comes before "create" so that the event channel has been asked for by the time the engine has
  // a player to report on.
  ensureListening();
  ui::EncodableList langs;
  for (auto& l : audioLangs) langs.emplace_back(l);
  ui::MethodChannel channel = commands();
  ui::EncodableMap args{{"url", address}, {"hls", hls}, {"startMs", startMs}, {"audioLangs", std::move(langs)}};
  auto call = channel.invokeMethod("create", std::move(args));
  ui::Encodable answer = co_await call;
  auto id = answer.isMap() ? answer.at("id").intOr() : std::nullopt;
  // An answer that is not a map, or has no integer id, leaves nothing to address later commands
  // to, so opening fails with an exception. Errors of the call itself also reach the caller.
  if (!id) throw std::runtime_error("The engine did not start");
  co_return std::shared_ptr<NativeVideo>(new NativeVideo(*id));
}

// Common path for commands whose answer is not needed. After dispose it completes without calling
// the engine; channel errors are passed on to the awaiting caller.
base::Task<> NativeVideo::send(std::string method, ui::EncodableMap args) {
  if (_disposed) co_return;
  args.insert(args.begin(), {"id", id});
  ui::MethodChannel channel = commands();
  auto call = channel.invokeMethod(std::move(method), std::move(args));
  co_await call;
}

// Each field is assigned before its signal is emitted, so a listener that reads the field sees the
// new value. The engine's raw buffering flag is kept apart, because firstFrame has to evaluate it
// again.
void NativeVideo::set(std::int64_t position, std::int64_t duration, std::int64_t buffer, bool playing, bool buffering) {
  if (position != _position) positionEvents.emit(_position = position);
  if (duration != _duration) durationEvents.emit(_duration = duration);
  if (buffer != _buffer) bufferEvents.emit(_buffer = buffer);
  if (playing != _playing) playingEvents.emit(_playing = playing);
  _engineBuffering = buffering;
  setBuffering(buffering);
}

void NativeVideo::setBuffering(bool flag) {
  // Until the first frame is shown the player counts as buffering, even when the engine says it is
  // not: flag false with _firstFrame false still gives true.
  const bool next = flag || !_firstFrame;
  if (next == _buffering) return;
  _buffering = next;
  bufferingEvents.emit(next);
}

void NativeVideo::onEvent(const ui::Encodable& e) {
  if (_disposed) return;
  const std::string type = e.at("type").stringOr().value_or("");
  if (type == "state") {
    set(e.at("position").intOr().value_or(0), e.at("duration").intOr().value_or(0),
        e.at("buffered").intOr().value_or(0), e.at("playing").boolOr().value_or(false),
        e.at("buffering").boolOr().value_or(false));
    // Has to follow set(): when the event lacks playWhenReady, the fallback is the _playing value
    // that set() has just stored.
    playWhenReady = e.at("playWhenReady").boolOr().value_or(_playing);
    if (auto h = e.at("height").intOr(); h && *h != height) heightEvents.emit(height = *h);
    if (auto l = e.at("link").intOr()) link = *l;
    if (e.at("ended").boolOr().value_or(false)) {
      // State events can repeat while the video sits at its end. The latch lets completedEvents
      // fire once per ending, and a state without "ended" arms it again.
      if (!_ended) {
        _ended = true;
        completedEvents.emit();
      }
    } else {
      _ended = false;
    }
  } else if (type == "size") {
    const double ratio = e.at("ratio").doubleOr().value_or(1.0);
    sizeEvents.emit({e.at("width").intOr().value_or(0), e.at("height").intOr().value_or(0), ratio});
  } else if (type == "tracks") {
    tracks = NativeTracks{trackList(e, "audios"), trackList(e, "texts"), trackList(e, "videos")};
    tracksEvents.emit(tracks);
  } else if (type == "cues") {
    std::vector<std::string> cues;
    if (const ui::Encodable* t = e.find("text"); t && t->isList()) {
      for (const auto& c : t->asList()) cues.push_back(asText(c));
    }
    cuesEvents.emit(cues);
  } else if (type == "firstFrame") {
    // The old value is read first so that firstFrameEvents fires once. _firstFrame must be true
    // before setBuffering runs, otherwise the forced buffering state would not be lifted.
    const bool first = !_firstFrame;
    _firstFrame = true;
    setBuffering(_engineBuffering);
    if (first) firstFrameEvents.emit();
  } else if (type == "error") {
    errorEvents.emit({e.at("code").stringOr().value_or("unknown"), e.at("firstFrame").boolOr().value_or(false)});
  } else if (type == "texture") {
    if (auto t = e.at("texture").intOr(); t && *t != textureId) textureEvents.emit(textureId = *t);
  } else if (type == "steppedDown") {
    steppedDownEvents.emit({e.at("height").intOr().value_or(0), e.at("code").stringOr().value_or("unknown")});
  }
}

base::Task<> NativeVideo::play() {
  // Records the wish at once, before the engine answers; the next state event overwrites it with
  // the engine's own value.
  playWhenReady = true;
  auto call = send("play");
  co_await call;
}

base::Task<> NativeVideo::pause() {
  playWhenReady = false;
  auto call = send("pause");
  co_await call;
}

base::Task<> NativeVideo::playOrPause() {
  // Goes by the last reported playing state, not by playWhenReady.
  auto call = _playing ? pause() : play();
  co_await call;
}

base::Task<bool> NativeVideo::seekExact(std::int64_t positionMs) {
  if (_disposed) co_return false;
  // Moves the shown position to the target without waiting for the engine. A later state event
  // with the same position emits nothing more.
  positionEvents.emit(_position = positionMs);
  auto call = send("seek", {{"ms", positionMs}, {"exact", true}});
  co_await call;
  co_return true;
}

// Differs from seekExact only in leaving out the "exact" flag. True means that the call completed,
// not that the engine has reached the position.
base::Task<bool> NativeVideo::seekSafely(std::int64_t positionMs) {
  if (_disposed) co_return false;
  positionEvents.emit(_position = positionMs);
  auto call = send("seek", {{"ms", positionMs}});
  co_await call;
  co_return true;
}

base::Task<> NativeVideo::setRate(double rate) {
  auto call = send("rate", {{"rate", rate}});
  co_await call;
}

base::Task<> NativeVideo::selectAudio(std::int64_t index) {
  auto call = send("audio", {{"index", index}});
  co_await call;
}

base::Task<> NativeVideo::selectText(std::optional<std::int64_t> index) {
  ui::EncodableMap args;
  // No choice is expressed by leaving the "index" key out, not by a special number.
  if (index) args.push_back({"index", *index});
  auto call = send("text", std::move(args));
  co_await call;
}

base::Task<> NativeVideo::setQuality(std::int64_t h) {
  auto call = send("quality", {{"height", h}});
  co_await call;
}

base::Task<> NativeVideo::setMaxHeight(std::int64_t h, std::optional<std::int64_t> fallback) {
  // co_await is not allowed inside a catch block, so the handlers only set this flag and the
  // fallback runs after them. Only an engine that does not know "maxHeight" leads there; other
  // errors go to the caller, and without a fallback the request is dropped.
  bool unhandled = false;
  try {
    auto call = send("maxHeight", {{"height", h}});
    co_await call;
  } catch (const ui::MissingHandlerError&) {
    unhandled = true;
  } catch (const ui::NotImplementedError&) {
    unhandled = true;
  }
  if (unhandled && fallback) {
    auto call = setQuality(*fallback);
    co_await call;
  }
}

base::Task<> NativeVideo::reload(std::int64_t positionMs) {
  // Clears the latch so that reaching the end after the reload is announced again.
  _ended = false;
  positionEvents.emit(_position = positionMs);
  auto call = send("reload", {{"ms", positionMs}});
  co_await call;
}

// Calls the channel directly because send() discards the answer. An answer that is not bytes, or a
// call that the engine rejects or does not support, means no picture rather than an error.
base::Task<std::optional<ui::Bytes>> NativeVideo::grabFrame(std::int64_t maxWidth) {
  if (_disposed) co_return std::nullopt;
  try {
    ui::MethodChannel channel = commands();
    auto call = channel.invokeMethod("frame", ui::EncodableMap{{"id", id}, {"maxWidth", maxWidth}});
    ui::Encodable answer = co_await call;
    if (answer.isBytes()) co_return answer.asBytes();
    co_return std::nullopt;
  } catch (const ui::MethodError&) {
    co_return std::nullopt;
  } catch (const ui::MissingHandlerError&) {
    co_return std::nullopt;
  } catch (const ui::NotImplementedError&) {
    co_return std::nullopt;
  }
}

base::Task<> NativeVideo::dispose() {
  if (_disposed) co_return;
  // Set before the await, so a second dispose() made meanwhile returns at once and events stop
  // being handled. The call below bypasses send(), which would now return without telling the
  // engine.
  _disposed = true;
  _subscription = {};
  try {
    ui::MethodChannel channel = commands();
    auto call = channel.invokeMethod("dispose", ui::EncodableMap{{"id", id}});
    co_await call;
  } catch (const ui::MethodError&) {
  }
}

base::Slot<base::Task<std::optional<StreamPlayerExit>>(LaunchView, StreamPlayerArgs)> StreamPlayerHooks::present{
    "StreamPlayerHooks.present", base::testSeam(), presentStreamPlayer};

// Reopens a local file in the stream player at relaunch.atMs. The language remembered for this
// title goes ahead of the general preference; without a contentId there is nothing to look up and
// the preference fills both places. autoWatch needs a contentId as well as the film mark.
base::Task<std::optional<StreamPlayerExit>> playOnOtherEngine(LaunchView view, std::string localPath, std::string title,
                                                              OtherEngineRelaunch relaunch) {
  std::optional<std::string> preferred, remembered;
  {
    auto loading = AudioLanguagePrefs::load();
    preferred = co_await loading;
  }
  if (relaunch.contentId) {
    auto loading = AudioTitleMemory::load(*relaunch.contentId);
    remembered = co_await loading;
  }
  StreamPlayerArgs args{.address = std::move(localPath),
                        .hls = false,
                        .title = std::move(title),
                        .episodeLabel = relaunch.localEpisodeId,
                        .startMs = relaunch.atMs,
                        .audioLangs = audioPriority(remembered ? remembered : preferred, preferred),
                        .contentId = relaunch.contentId,
                        .autoWatch = relaunch.contentId && relaunch.film};
  auto showing = StreamPlayerHooks::present(std::move(view), std::move(args));
  co_return co_await showing;
}

}  // namespace bl
