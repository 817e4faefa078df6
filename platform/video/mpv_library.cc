/*
 * Opens libmpv at run time and fills a table with its functions, once per process. The outcome,
 * table or error text, stays in a function static that mpv() reads, so a failed load is not tried
 * again.
 */
#include "platform/video/mpv_library.h"

#include "base/async/worker.h"
#include "platform/dynlib/late_library.h"
#include "platform/video/player.h"

namespace platform::video {

namespace detail {

std::optional<MpvApi> openMpvLibrary(const char* soname, std::string& error) {
  const std::string failed = std::string("libmpv could not be loaded (") + soname + "): ";
  LateLibrary lib;
  if (!lib.open(soname)) {
    error = failed + lib.why();
    return std::nullopt;
  }
  MpvApi api;
// For create this becomes lib.bind(api.create, "mpv_create").
#define BL_MPV_LOAD(name) lib.bind(api.name, "mpv_" #name);
  BL_MPV_FUNCTIONS(BL_MPV_LOAD)
#undef BL_MPV_LOAD
  if (lib.missing()) {
    error = failed + "it has no " + lib.missing();
    lib.close();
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
  // The language runs this initialiser once even with several threads, so a player made while
  // loadMpv is busy waits for that load.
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
