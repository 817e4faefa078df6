#include "features/player/data/playback_env.h"

#include <cstdlib>

#include "features/player/data/pattern.h"

namespace bl {

PlaybackEnv& playbackEnv() {
  static PlaybackEnv env;
  return env;
}

void resetPlaybackEnv() { playbackEnv() = PlaybackEnv{}; }

base::Task<PrefsStore*> openPrefs() {
  auto& env = playbackEnv();
  if (!env.prefs) co_return nullptr;
  try {
    co_return co_await env.prefs();
  } catch (...) {
    co_return nullptr;
  }
}

std::string tvmazeOrigin() {
  const char* v = std::getenv("BL_TVMAZE_ORIGIN");
  std::string origin = v && *v ? v : "https://api.tvmaze.com";
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

}  // namespace bl
