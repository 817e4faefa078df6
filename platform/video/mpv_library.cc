#include "platform/video/mpv_library.h"

#include <dlfcn.h>

#include "base/async/worker.h"
#include "platform/video/player.h"

namespace platform::video {

namespace detail {

std::optional<MpvApi> openMpvLibrary(const char* soname, std::string& error) {
  // Kept for the life of the process: libmpv's own threads may outlive any one player.
  void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    error = std::string("libmpv could not be loaded (") + soname + "): " + (why ? why : "unknown error");
    return std::nullopt;
  }
  MpvApi api;
  const char* missing = nullptr;
#define BL_MPV_LOAD(name)                                                    \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, "mpv_" #name)); \
  if (!api.name && !missing) missing = "mpv_" #name;
  BL_MPV_FUNCTIONS(BL_MPV_LOAD)
#undef BL_MPV_LOAD
  if (missing) {
    error = std::string("libmpv could not be loaded (") + soname + "): it has no " + missing;
    dlclose(lib);
    return std::nullopt;
  }
  return api;
}

}  // namespace detail

namespace {

struct Loaded {
  std::optional<MpvApi> api;
  std::string error;
};

const Loaded& loaded() {
  static const Loaded l = [] {
    Loaded out;
    out.api = detail::openMpvLibrary(kMpvLibrary, out.error);
    return out;
  }();
  return l;
}

}  // namespace

const MpvApi& mpv() {
  const Loaded& l = loaded();
  if (!l.api) throw PlayerError(l.error, MPV_ERROR_UNSUPPORTED);
  return *l.api;
}

base::Task<> loadMpv() {
  auto loading = base::onWorker([] { mpv(); });
  co_await loading;
}

}  // namespace platform::video
