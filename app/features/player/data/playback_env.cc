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

std::string tr(std::string_view english) {
  auto& env = playbackEnv();
  return env.tr ? env.tr(english) : std::string(english);
}

std::string trf(std::string_view english, const std::vector<std::string>& values) {
  std::string text = tr(english);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        auto index = parseIntText(std::string_view(text).substr(i + 1, j - i - 1));
        if (index && *index < static_cast<std::int64_t>(values.size())) {
          out += values[static_cast<std::size_t>(*index)];
          i = j;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

std::string tvmazeOrigin() {
  const char* v = std::getenv("BL_TVMAZE_ORIGIN");
  std::string origin = v && *v ? v : "https://api.tvmaze.com";
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

}  // namespace bl
