#include "platform/video/video_output.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "base/async/event.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "platform/dynlib/late_library.h"
#include "platform/video/core.h"
#include "platform/video/mpv_library.h"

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
  X(DestroyContext)         \
  X(Terminate)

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
      _egl->Terminate(_display);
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

  void read(int width, int height, std::uint8_t* out) {
    _bindFramebuffer(GL_FRAMEBUFFER, _fbo);
    _pixelStorei(GL_PACK_ALIGNMENT, 4);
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
           get(_pixelStorei, "glPixelStorei");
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
};

}  // namespace

struct VideoOutput::Shared {
  // Between the render thread and libmpv's update callback.
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  bool update = false;
  bool resized = false;
  int wantWidth = 0, wantHeight = 0;
  int videoWidth = 0, videoHeight = 0;

  // Loop side.
  VideoOutput* owner = nullptr;
  std::shared_ptr<const VideoFrame> latest;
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

  // Written from the render thread only.
  ui::PixelBufferRef target;

  static void run(std::shared_ptr<Shared> shared, std::shared_ptr<detail::Core> core, bool wantHardware);
};

void VideoOutput::Shared::run(std::shared_ptr<Shared> shared, std::shared_ptr<detail::Core> core, bool wantHardware) {
  std::weak_ptr<Shared> weak = shared;
  mpv_render_context* ctx = nullptr;
  GlContext gl;
  bool hardware = false;
  if (wantHardware) {
    if (gl.create()) {
      mpv_opengl_init_params glInit{&GlContext::procAddress, nullptr};
      mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                                   {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                                   {MPV_RENDER_PARAM_INVALID, nullptr}};
      hardware = mpv().render_context_create(&ctx, core->handle, params) >= 0;
    }
    if (!hardware) {
      ctx = nullptr;
      gl.destroy();
      base::debugLog("video", "OpenGL output unavailable; rendering in software");
    }
  }
  if (!ctx) {
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv().render_context_create(&ctx, core->handle, params) < 0) {
      base::debugLog("video", "the render context could not be created");
      ctx = nullptr;
    }
  }
  if (ctx) mpv().render_context_set_update_callback(ctx, &Shared::onUpdate, shared.get());
  base::postToLoop([weak, hardware, ok = ctx != nullptr] {
    auto s = weak.lock();
    if (!s || !s->owner) return;
    s->ready = ok;
    s->hardware = hardware;
    s->readyEvent.set();
  });

  std::uint64_t serial = 0;
  bool frameWaiting = false;  // libmpv had a frame before the size was known
  std::vector<std::uint8_t> spare;
  while (ctx) {
    int width = 0, height = 0;
    bool resized = false;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stop || shared->update || shared->resized; });
      if (shared->stop) break;
      resized = std::exchange(shared->resized, false);
      shared->update = false;
      width = shared->wantWidth > 0 ? shared->wantWidth : shared->videoWidth;
      height = shared->wantHeight > 0 ? shared->wantHeight : shared->videoHeight;
    }
    const bool newFrame = (mpv().render_context_update(ctx) & MPV_RENDER_UPDATE_FRAME) != 0;
    if (!newFrame && !(resized && (frameWaiting || serial > 0))) continue;
    if (width <= 0 || height <= 0) {
      frameWaiting = true;
      continue;
    }
    frameWaiting = false;
    auto frame = std::make_shared<VideoFrame>();
    frame->width = width;
    frame->height = height;
    frame->stride = width * 4;
    frame->pixels = std::move(spare);
    frame->pixels.resize(static_cast<std::size_t>(frame->stride) * height);
    int rc = 0;
    if (hardware) {
      mpv_opengl_fbo fbo{static_cast<int>(gl.framebuffer(width, height)), width, height, 0};
      int flip = 0;  // an FBO of our own: row 0 of the read-back is then the top of the picture
      mpv_render_param params[] = {
          {MPV_RENDER_PARAM_OPENGL_FBO, &fbo}, {MPV_RENDER_PARAM_FLIP_Y, &flip}, {MPV_RENDER_PARAM_INVALID, nullptr}};
      rc = fbo.fbo ? mpv().render_context_render(ctx, params) : MPV_ERROR_GENERIC;
      if (rc >= 0) gl.read(width, height, frame->pixels.data());
    } else {
      int size[2] = {width, height};
      std::size_t stride = static_cast<std::size_t>(frame->stride);
      mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                   {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                                   {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                   {MPV_RENDER_PARAM_SW_POINTER, frame->pixels.data()},
                                   {MPV_RENDER_PARAM_INVALID, nullptr}};
      rc = mpv().render_context_render(ctx, params);
    }
    if (rc < 0) continue;
    mpv().render_context_report_swap(ctx);
    frame->serial = ++serial;
    if (shared->target) {
      shared->target->write(width, height, [&](ui::PixelBuffer::Frame& out) {
        for (int y = 0; y < height; ++y) {
          std::memcpy(out.data + static_cast<std::size_t>(y) * out.stride,
                      frame->pixels.data() + static_cast<std::size_t>(y) * frame->stride,
                      static_cast<std::size_t>(width) * 4);
        }
      });
      shared->target->frameReady();
    }
    base::postToLoop([weak, frame = std::shared_ptr<const VideoFrame>(std::move(frame))] {
      auto s = weak.lock();
      if (!s || !s->owner) return;
      s->latest = frame;
      s->owner->frameReady.emit();
    });
  }
  if (ctx) mpv().render_context_free(ctx);
  gl.destroy();
  // The core goes only after its render context.
  core.reset();
}

VideoOutput::VideoOutput(Player& player, VideoOutputConfiguration configuration) : _shared(std::make_shared<Shared>()) {
  _shared->owner = this;
  _shared->wantWidth = configuration.width;
  _shared->wantHeight = configuration.height;
  _shared->target = configuration.target;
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
      shared->resized = true;
    }
    shared->wake.notify_one();
  });
  std::thread(&Shared::run, _shared, core, configuration.enableHardwareAcceleration).detach();
  // The player draws into the render context from its next file on; open
  // files after ready() so the context exists when libmpv makes its output.
  mpv().set_property_string(core->handle, "vo", "libmpv");
}

VideoOutput::~VideoOutput() { dispose(); }

void VideoOutput::dispose() {
  if (!_shared || !_shared->owner) return;
  _paramsSub.reset();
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
    _shared->resized = true;
  }
  _shared->wake.notify_one();
}

std::shared_ptr<const VideoFrame> VideoOutput::frame() const { return _shared->latest; }

bool VideoOutput::hasPicture() const {
  return _shared->latest && _shared->latest->width > 0 && _shared->latest->height > 0;
}

}  // namespace platform::video
