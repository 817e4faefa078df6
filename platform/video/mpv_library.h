#pragma once
// libmpv, loaded when the first player needs it rather than when the program
// starts: libmpv brings FFmpeg and a long tail of codec and output libraries
// with it, and mapping them all before the first frame would slow every
// start, whether or not anything is ever played.
//
//   const auto& mpv = platform::video::mpv();   // throws PlayerError when libmpv is missing
//   mpv_handle* h = mpv.create();
//
// Every libmpv call of this library (and of its users) goes through the table.

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <optional>
#include <string>

#include "base/async/task.h"

#define BL_MPV_FUNCTIONS(X)             \
  X(create)                             \
  X(initialize)                         \
  X(terminate_destroy)                  \
  X(error_string)                       \
  X(set_option)                         \
  X(set_option_string)                  \
  X(set_property_string)                \
  X(set_property_async)                 \
  X(get_property_async)                 \
  X(command_async)                      \
  X(observe_property)                   \
  X(request_log_messages)               \
  X(wait_event)                         \
  X(wakeup)                             \
  X(set_wakeup_callback)                \
  X(render_context_create)              \
  X(render_context_free)                \
  X(render_context_render)              \
  X(render_context_report_swap)         \
  X(render_context_set_update_callback) \
  X(render_context_update)

namespace platform::video {

struct MpvApi {
#define BL_MPV_FIELD(name) decltype(&::mpv_##name) name = nullptr;
  BL_MPV_FUNCTIONS(BL_MPV_FIELD)
#undef BL_MPV_FIELD
};

// The library's soname as Debian ships it.
inline constexpr const char* kMpvLibrary = "libmpv.so.2";

// The table, loaded on the first call (from any thread). When libmpv cannot be
// loaded, this and every later call throw a PlayerError that says why.
const MpvApi& mpv();

// Loads libmpv off the loop, so the first player made afterwards does not
// wait for it; fails as mpv() does.
base::Task<> loadMpv();

namespace detail {
// Loads the table from the named library; on failure answers none and sets
// error to a text naming the library and what went wrong.
std::optional<MpvApi> openMpvLibrary(const char* soname, std::string& error);
}  // namespace detail

}  // namespace platform::video
