/*
 * Fetches a scene to disk, opens it in libmpv and shows its picture through a pixel buffer that
 * the video output fills and the view reads. The commands are coroutines holding the engine by a
 * shared pointer; open() and replay() test _disposed again between their waits, because dispose()
 * can run during any of them. The app's closing and the destructor both end in dispose(), which
 * acts once.
 */
#include "features/games/guess/clip_engine.h"

#include <filesystem>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "core/mac_window.h"
#include "features/games/data/scene_clip.h"
#include "features/player/data/playback_monitors.h"
#include "features/player/data/player_prefs.h"
#include "platform/video/player.h"
#include "platform/video/video_output.h"
#include "ui/image/texture_view.h"

namespace bl {

MpvClipEngine::MpvClipEngine(MpvClipEngineOptions options)
    : _options(std::move(options)),
      _player(std::make_unique<platform::video::Player>()),
      _frames(ui::PixelBuffer::make()) {
  if (!_options.halt) _options.halt = [](platform::video::Player& p) { return MpvHalt::now(p); };
  // Built in the body because it needs _frames, which is declared after _output and so initialised
  // later.
  _output = std::make_unique<platform::video::VideoOutput>(
      *_player, platform::video::VideoOutputConfiguration{
                    .enableHardwareAcceleration = !PlayerRenderPrefs::instance().softwareRender, .target = _frames});
  _closing = AppClosing::closing().listen([this] { onAppClosing(); });
}

MpvClipEngine::~MpvClipEngine() { dispose(); }

base::Signal<bool>& MpvClipEngine::playing() { return _player->stream.playing; }
base::Signal<std::int64_t>& MpvClipEngine::position() { return _player->stream.position; }

base::Task<> MpvClipEngine::open(std::string clipAddress) {
  const auto self = shared_from_this();
  const auto folder = sceneClipFolder();
  if (!folder) throw SceneClipOpenError("no folder of this user's own for the scene");
  const std::filesystem::path file = co_await fetchSceneClip(std::move(clipAddress), *folder);
  if (_disposed) throw platform::video::PlayerDisposed();
  // libmpv draws into the output only once its render context is there.
  co_await _output->ready();
  // Each wait before the player is used is followed by this test, so an engine disposed meanwhile
  // fails here and sends no file to the player.
  if (_disposed) throw platform::video::PlayerDisposed();
  co_await _player->open(file.string(), {.play = false});
  if (_player->state().duration > 0) co_return;
  // The duration comes with libmpv's first look at the file.
  auto came = std::make_shared<base::Event>();
  auto sub = _player->stream.duration.connect([came](std::int64_t ms) {
    if (ms > 0) came->set();
  });
  // The event is set by a duration and by the time limit alike; this flag tells the two apart.
  // Both are shared so the callbacks own what they touch.
  auto late = std::make_shared<bool>(false);
  base::Timer limit = base::Timer::once(kDurationWaitMs, [came, late] {
    *late = true;
    came->set();
  });
  co_await came->wait();
  if (*late) throw SceneClipOpenError("the scene has no duration");
}

base::Task<> MpvClipEngine::pause() {
  const auto self = shared_from_this();
  if (_disposed) co_return;
  try {
    co_await _player->pause();
  } catch (const platform::video::PlayerError&) {
    // Disposed meanwhile, or libmpv refused: the stage stays as it is.
  }
}

base::Task<> MpvClipEngine::replay() {
  const auto self = shared_from_this();
  try {
    if (!_disposed) co_await _player->seek(0);
    if (!_disposed) co_await _player->play();
  } catch (const platform::video::PlayerError&) {
  }
}

ui::Ref MpvClipEngine::view() const {
  return ui::TextureView(_frames, {.fit = ui::BoxFit::contain, .bars = ui::Color::transparent});
}

void MpvClipEngine::dispose() {
  if (_disposed) return;
  _disposed = true;
  _closing = {};
  // The output goes first, as it was built on the player.
  _output->dispose();
  _player->dispose();
}

void MpvClipEngine::onAppClosing() {
  if (!AppClosing::now() || _disposed) return;
  base::spawn(_options.halt(*_player));
  dispose();
}

}  // namespace bl
