#include "platform/video/video_output.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/async/event.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "platform/dynlib/late_library.h"
#include "platform/video/core.h"
#include "platform/video/mpv_library.h"
#include "platform/video/video_threads.h"

#ifndef GL_FRAMEBUFFER
#define GL_FRAMEBUFFER 0x8D40
#define GL_COLOR_ATTACHMENT0 0x8CE0
#define GL_FRAMEBUFFER_COMPLETE 0x8CD5
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace platform::video {
namespace {

// libEGL is opened when the first output asks for OpenGL, not at program start;
// without it the output renders in software.
#define BL_EGL_FUNCTIONS(X) \
  X(GetProcAddress)         \
  X(GetDisplay)             \
  X(Initialize)             \
  X(BindAPI)                \
  X(ChooseConfig)           \
  X(CreateContext)          \
  X(MakeCurrent)            \
  X(DestroyContext)

struct EglApi {
#define BL_EGL_FIELD(name) decltype(&::egl##name) name = nullptr;
  BL_EGL_FUNCTIONS(BL_EGL_FIELD)
#undef BL_EGL_FIELD
};

// The table, or null when libEGL cannot be loaded.
const EglApi* egl() {
  static const std::optional<EglApi> api = []() -> std::optional<EglApi> {
    LateLibrary lib;
    if (!lib.open("libEGL.so.1")) {
      base::debugLog("video", "libEGL could not be loaded: " + lib.why());
      return std::nullopt;
    }
    EglApi a;
#define BL_EGL_LOAD(name) lib.bind(a.name, "egl" #name);
    BL_EGL_FUNCTIONS(BL_EGL_LOAD)
#undef BL_EGL_LOAD
    if (lib.missing()) {
      base::debugLog("video", "libEGL lacks a function the video output needs");
      return std::nullopt;
    }
    return a;
  }();
  return api ? &*api : nullptr;
}

// An off-screen OpenGL context of its own, current on the render thread only.
class GlContext {
 public:
  ~GlContext() { destroy(); }

  bool create() {
    _egl = egl();
    if (!_egl) return false;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(_egl->GetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) _display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (_display == EGL_NO_DISPLAY) _display = _egl->GetDisplay(EGL_DEFAULT_DISPLAY);
    if (_display == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (!_egl->Initialize(_display, &major, &minor)) {
      _display = EGL_NO_DISPLAY;
      return false;
    }
    if (!_egl->BindAPI(EGL_OPENGL_API)) return false;
    const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The surfaceless platform offers no configs; it takes a context without one.
    if (!_egl->ChooseConfig(_display, configAttrs, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint contextAttrs[] = {EGL_NONE};
    _context = _egl->CreateContext(_display, config, EGL_NO_CONTEXT, contextAttrs);
    if (_context == EGL_NO_CONTEXT) return false;
    if (!_egl->MakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context)) return false;
    return load();
  }

  void destroy() {
    if (_fbo) _deleteFramebuffers(1, &_fbo);
    if (_texture) _deleteTextures(1, &_texture);
    _fbo = _texture = 0;
    if (_display != EGL_NO_DISPLAY) {
      _egl->MakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (_context != EGL_NO_CONTEXT) _egl->DestroyContext(_display, _context);
      // The display is the process's one, and another output may be starting
      // on it: terminating it would fail that output's context. It stays up.
    }
    _display = EGL_NO_DISPLAY;
    _context = EGL_NO_CONTEXT;
  }

  // A framebuffer of the given size; its id, or 0 when it cannot be made.
  unsigned framebuffer(int width, int height) {
    if (_fbo && width == _width && height == _height) return _fbo;
    if (_fbo) _deleteFramebuffers(1, &_fbo);
    if (_texture) _deleteTextures(1, &_texture);
    _genTextures(1, &_texture);
    _bindTexture(GL_TEXTURE_2D, _texture);
    _texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    _genFramebuffers(1, &_fbo);
    _bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    _framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture, 0);
    if (_checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return 0;
    _width = width;
    _height = height;
    return _fbo;
  }

  void read(int width, int height, int stride, std::uint8_t* out) {
    _bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    _pixelStorei(GL_PACK_ALIGNMENT, 4);
    _pixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
    _readPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
  }

  static void* procAddress(void*, const char* name) { return reinterpret_cast<void*>(egl()->GetProcAddress(name)); }

 private:
  template <typename F>
  bool get(F& f, const char* name) {
    f = reinterpret_cast<F>(_egl->GetProcAddress(name));
    return f != nullptr;
  }
  bool load() {
    return get(_genFramebuffers, "glGenFramebuffers") && get(_bindFramebuffer, "glBindFramebuffer") &&
           get(_framebufferTexture2D, "glFramebufferTexture2D") && get(_deleteFramebuffers, "glDeleteFramebuffers") &&
           get(_checkFramebufferStatus, "glCheckFramebufferStatus") && get(_genTextures, "glGenTextures") &&
           get(_bindTexture, "glBindTexture") && get(_texImage2D, "glTexImage2D") &&
           get(_deleteTextures, "glDeleteTextures") && get(_readPixels, "glReadPixels") &&
           get(_pixelStorei, "glPixelStorei") && get(_getString, "glGetString");
  }

  const EglApi* _egl = nullptr;
  EGLDisplay _display = EGL_NO_DISPLAY;
  EGLContext _context = EGL_NO_CONTEXT;
  unsigned _fbo = 0, _texture = 0;
  int _width = 0, _height = 0;
  void (*_genFramebuffers)(GLsizei, GLuint*) = nullptr;
  void (*_bindFramebuffer)(GLenum, GLuint) = nullptr;
  void (*_framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
  void (*_deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
  GLenum (*_checkFramebufferStatus)(GLenum) = nullptr;
  void (*_genTextures)(GLsizei, GLuint*) = nullptr;
  void (*_bindTexture)(GLenum, GLuint) = nullptr;
  void (*_texImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
  void (*_deleteTextures)(GLsizei, const GLuint*) = nullptr;
  void (*_readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;
  void (*_pixelStorei)(GLenum, GLint) = nullptr;
  const GLubyte* (*_getString)(GLenum) = nullptr;

 public:
  // Whether the context is drawn by one of Mesa's rasterisers on the CPU.
  bool onCpu() const {
    const char* renderer = reinterpret_cast<const char*>(_getString(GL_RENDERER));
    if (!renderer) return false;
    const std::string r = renderer;
    return r.find("llvmpipe") != std::string::npos || r.find("softpipe") != std::string::npos ||
           r.find("Software Rasterizer") != std::string::npos;
  }
};

}  // namespace

namespace {

// libmpv's software renderer converts through zimg by default; for playback
// swscale's unscaled and bilinear paths cost well under half as much.
constexpr std::pair<const char*, const char*> kSoftwareScaling[] = {
    {"sws-allow-zimg", "no"}, {"sws-fast", "yes"}, {"sws-scaler", "fast-bilinear"}};

// The video's size, scaled down to fit the box when the box is smaller; never up.
std::pair<int, int> fitted(int videoWidth, int videoHeight, ui::PixelBuffer::Extent box) {
  if (videoWidth <= 0 || videoHeight <= 0 || box.width <= 0 || box.height <= 0) return {videoWidth, videoHeight};
  const double scale = std::min({1.0, double(box.width) / videoWidth, double(box.height) / videoHeight});
  return {std::max(1, int(std::lround(videoWidth * scale))), std::max(1, int(std::lround(videoHeight * scale)))};
}

struct Renderer;

}  // namespace

struct VideoOutput::Shared : std::enable_shared_from_this<Shared> {
  // Between the render thread and libmpv's update callback.
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  bool update = false;
  bool resized = false;
  // Size changes asked, and how many of them the render thread has handled.
  std::uint64_t sizesAsked = 0;
  std::atomic<std::uint64_t> sizesHandled{0};
  int wantWidth = 0, wantHeight = 0;
  int videoWidth = 0, videoHeight = 0;

  // Loop side.
  VideoOutput* owner = nullptr;
  std::shared_ptr<const VideoFrame> latest;
  // With a target, the latest frame's pixels are copied out of it when asked.
  mutable std::shared_ptr<const VideoFrame> copied;
  bool ready = false;
  bool hardware = false;
  base::Event readyEvent;

  void signal(bool VideoOutput::Shared::*flag) {
    {
      std::lock_guard lock(mutex);
      this->*flag = true;
    }
    wake.notify_one();
  }

  static void onUpdate(void* data) { static_cast<Shared*>(data)->signal(&Shared::update); }

  // Under the mutex.
  void askResize() {
    resized = true;
    ++sizesAsked;
  }

  // Under the mutex: the size the next frame is drawn at.
  std::pair<int, int> drawSize() const {
    if (wantWidth > 0 && wantHeight > 0) return {wantWidth, wantHeight};
    return fitted(videoWidth, videoHeight, target ? target->shownSize() : ui::PixelBuffer::Extent{});
  }

  // Set before the render thread starts.
  ui::PixelBufferRef target;

  static void run(std::shared_ptr<Shared> shared, std::shared_ptr<detail::Core> core,
                  VideoOutputConfiguration configuration);
  static void renderLoop(Shared& shared, Renderer& renderer);
};

namespace {

// The render context and how a frame is drawn into memory through it.
struct Renderer {
  mpv_render_context* ctx = nullptr;
  GlContext gl;
  bool hardware = false;

  bool create(mpv_handle* handle, const VideoOutputConfiguration& configuration) {
    if (configuration.enableHardwareAcceleration) {
      // OpenGL drawn on the CPU costs several times the software renderer, and
      // no hardware decoder can hand it frames.
      if (gl.create() && (configuration.acceptOpenGlOnCpu || !gl.onCpu())) {
        mpv_opengl_init_params glInit{&GlContext::procAddress, nullptr};
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        hardware = mpv().render_context_create(&ctx, handle, params) >= 0;
      }
      if (!hardware) {
        ctx = nullptr;
        gl.destroy();
        base::debugLog("video", "OpenGL output unavailable; rendering in software");
      }
    }
    if (!ctx) {
      for (const auto& [name, value] : kSoftwareScaling) mpv().set_property_string(handle, name, value);
      mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                   {MPV_RENDER_PARAM_INVALID, nullptr}};
      if (mpv().render_context_create(&ctx, handle, params) < 0) {
        base::debugLog("video", "the render context could not be created");
        ctx = nullptr;
      }
    }
    return ctx != nullptr;
  }

  // Draws the current frame into rows of B, G, R, X bytes; libmpv's result code.
  int draw(int width, int height, std::uint8_t* data, int stride) {
    if (hardware) {
      mpv_opengl_fbo fbo{static_cast<int>(gl.framebuffer(width, height)), width, height, 0};
      int flip = 0;  // an FBO of our own: row 0 of the read-back is then the top of the picture
      mpv_render_param params[] = {
          {MPV_RENDER_PARAM_OPENGL_FBO, &fbo}, {MPV_RENDER_PARAM_FLIP_Y, &flip}, {MPV_RENDER_PARAM_INVALID, nullptr}};
      const int rc = fbo.fbo ? mpv().render_context_render(ctx, params) : MPV_ERROR_GENERIC;
      if (rc >= 0) gl.read(width, height, stride, data);
      return rc;
    }
    int size[2] = {width, height};
    std::size_t rowBytes = static_cast<std::size_t>(stride);
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &rowBytes},
                                 {MPV_RENDER_PARAM_SW_POINTER, data},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    return mpv().render_context_render(ctx, params);
  }

  ~Renderer() {
    if (ctx) mpv().render_context_free(ctx);
    gl.destroy();
  }
};

// Frames for the loop when there is no target: the one before last is reused
// once the loop has let go of it, so playback allocates no picture per frame.
class FramePool {
 public:
  std::shared_ptr<VideoFrame> take(int width, int height) {
    std::shared_ptr<VideoFrame> f =
        _older && _older.use_count() == 1 ? std::move(_older) : std::make_shared<VideoFrame>();
    _older = std::move(_newer);
    _newer = f;
    f->width = width;
    f->height = height;
    f->stride = width * 4;
    f->pixels.resize(static_cast<std::size_t>(f->stride) * height);
    return f;
  }

 private:
  std::shared_ptr<VideoFrame> _older, _newer;
};

}  // namespace

void VideoOutput::Shared::run(std::shared_ptr<Shared> shared, std::shared_ptr<detail::Core> core,
                              VideoOutputConfiguration configuration) {
  std::weak_ptr<Shared> weak = shared;
  {
    Renderer renderer;
    const bool ok = renderer.create(core->handle, configuration);
    if (ok) mpv().render_context_set_update_callback(renderer.ctx, &Shared::onUpdate, shared.get());
    base::postToLoop([weak, hardware = renderer.hardware, ok] {
      auto s = weak.lock();
      if (!s || !s->owner) return;
      s->ready = ok;
      s->hardware = hardware;
      s->readyEvent.set();
    });
    if (ok) renderLoop(*shared, renderer);
  }
  // The core goes only after its render context.
  core.reset();
}

void VideoOutput::Shared::renderLoop(Shared& shared, Renderer& renderer) {
  std::weak_ptr<Shared> weak = shared.weak_from_this();
  std::uint64_t serial = 0;
  bool frameWaiting = false;  // libmpv had a frame before the size was known
  FramePool pool;
  int lastWidth = 0, lastHeight = 0;
  for (;;) {
    int width = 0, height = 0;
    bool resized = false;
    std::uint64_t taken = 0;
    {
      std::unique_lock lock(shared.mutex);
      shared.wake.wait(lock, [&] { return shared.stop || shared.update || shared.resized; });
      if (shared.stop) break;
      resized = std::exchange(shared.resized, false);
      shared.update = false;
      std::tie(width, height) = shared.drawSize();
      taken = shared.sizesAsked;
    }
    // Told once this turn is over, whatever it drew.
    struct Handled {
      std::atomic<std::uint64_t>& to;
      std::uint64_t value;
      ~Handled() { to.store(value); }
    } handled{shared.sizesHandled, taken};
    const bool newFrame = (mpv().render_context_update(renderer.ctx) & MPV_RENDER_UPDATE_FRAME) != 0;
    // A size change redraws the frame on show, but only when the size really changed.
    const bool redraw = resized && (frameWaiting || serial > 0) && (width != lastWidth || height != lastHeight);
    if (!newFrame && !redraw) continue;
    if (width <= 0 || height <= 0) {
      frameWaiting = true;
      continue;
    }
    frameWaiting = false;
    int rc = MPV_ERROR_GENERIC;
    std::shared_ptr<VideoFrame> frame;
    if (shared.target) {
      shared.target->draw(width, height, [&](ui::PixelBuffer::Frame& out) {
        rc = renderer.draw(width, height, out.data, out.stride);
        return rc >= 0;
      });
    } else {
      frame = pool.take(width, height);
      rc = renderer.draw(width, height, frame->pixels.data(), frame->stride);
    }
    if (rc < 0) continue;
    mpv().render_context_report_swap(renderer.ctx);
    lastWidth = width;
    lastHeight = height;
    if (shared.target) shared.target->frameReady();
    std::shared_ptr<const VideoFrame> shown;
    if (frame) {
      frame->serial = ++serial;
      shown = std::move(frame);
    } else {
      shown = std::make_shared<const VideoFrame>(VideoFrame{.width = width, .height = height, .serial = ++serial});
    }
    base::postToLoop([weak, shown = std::move(shown)] {
      auto s = weak.lock();
      if (!s || !s->owner) return;
      s->latest = shown;
      s->owner->frameReady.emit();
    });
  }
}

VideoOutput::VideoOutput(Player& player, VideoOutputConfiguration configuration) : _shared(std::make_shared<Shared>()) {
  _shared->owner = this;
  _shared->wantWidth = configuration.width;
  _shared->wantHeight = configuration.height;
  _shared->target = configuration.target;
  if (_shared->target) {
    _shownSub = _shared->target->listenShownSize([shared = _shared] {
      {
        std::lock_guard lock(shared->mutex);
        shared->askResize();
      }
      shared->wake.notify_one();
    });
  }
  auto core = player.core();
  if (!core) {
    _shared->readyEvent.set();
    return;
  }
  _paramsSub = player.stream.videoParams.connect([shared = _shared](const VideoParams& p) {
    const bool turned = p.rotate == 90 || p.rotate == 270;
    {
      std::lock_guard lock(shared->mutex);
      shared->videoWidth = turned ? p.displayHeight : p.displayWidth;
      shared->videoHeight = turned ? p.displayWidth : p.displayHeight;
      shared->askResize();
    }
    shared->wake.notify_one();
  });
  std::weak_ptr<Shared> weak = _shared;
  detail::startThread([shared = _shared, core, configuration] { Shared::run(shared, core, configuration); },
                      [weak] {
                        std::shared_ptr<Shared> s = weak.lock();
                        if (!s) return true;
                        std::lock_guard lock(s->mutex);
                        return s->stop;
                      });
  // The player draws into the render context from its next file on; open
  // files after ready() so the context exists when libmpv makes its output.
  mpv().set_property_string(core->handle, "vo", "libmpv");
}

VideoOutput::~VideoOutput() { dispose(); }

void VideoOutput::dispose() {
  if (!_shared || !_shared->owner) return;
  _paramsSub.reset();
  _shownSub.reset();
  _shared->owner = nullptr;
  _shared->signal(&Shared::stop);
  _shared->readyEvent.set();
}

base::Task<> VideoOutput::ready() {
  auto shared = _shared;
  co_await shared->readyEvent.wait();
}

bool VideoOutput::isReady() const { return _shared->ready; }
bool VideoOutput::hardwareAccelerated() const { return _shared->hardware; }

void VideoOutput::setSize(int width, int height) {
  {
    std::lock_guard lock(_shared->mutex);
    _shared->wantWidth = width;
    _shared->wantHeight = height;
    _shared->askResize();
  }
  _shared->wake.notify_one();
}

std::shared_ptr<const VideoFrame> VideoOutput::frame() const {
  const Shared& s = *_shared;
  if (!s.target || !s.latest) return s.latest;
  if (!s.copied || s.copied->serial != s.latest->serial) {
    auto copy = std::make_shared<VideoFrame>(*s.latest);
    s.target->read([&](cairo_surface_t* surface) {
      if (!surface) return;
      cairo_surface_flush(surface);
      copy->width = cairo_image_surface_get_width(surface);
      copy->height = cairo_image_surface_get_height(surface);
      copy->stride = copy->width * 4;
      copy->pixels.resize(static_cast<std::size_t>(copy->stride) * copy->height);
      const int from = cairo_image_surface_get_stride(surface);
      const std::uint8_t* data = cairo_image_surface_get_data(surface);
      for (int y = 0; y < copy->height; ++y) {
        std::memcpy(copy->pixels.data() + static_cast<std::size_t>(y) * copy->stride,
                    data + static_cast<std::size_t>(y) * from, static_cast<std::size_t>(copy->stride));
      }
    });
    s.copied = std::move(copy);
  }
  return s.copied;
}

bool VideoOutput::sizeSettled() const {
  std::lock_guard lock(_shared->mutex);
  return _shared->sizesHandled.load() == _shared->sizesAsked;
}

bool VideoOutput::hasPicture() const {
  return _shared->latest && _shared->latest->width > 0 && _shared->latest->height > 0;
}

}  // namespace platform::video
