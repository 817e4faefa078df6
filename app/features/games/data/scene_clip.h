#pragma once
// The scene clip of the scene game: the playlist read with a plain HTTP client
// (none of the service's cookies or headers), the one media segment its map
// line names streamed to a ".part" file, then renamed.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/task.h"

namespace bl {

class SceneClipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "games-scene" in the user's own cache folder: mode 0700, owned by this user; none when refused.
std::optional<std::filesystem::path> sceneClipFolder();

// The map address of a playlist resolved against the playlist's address; only http and https.
// Throws SceneClipError ("no EXT-X-MAP" without a map line).
std::string sceneMapAddress(const std::string& playlist, const std::string& clipAddress);

// Downloads the scene into folder and answers the file. Before writing it removes, inside the
// folder only, the regular files a download left ("clip-*.m4s", "clip-*.m4s.part"): never a
// link's target, never a sub-folder. Throws SceneClipError or platform::HttpError.
base::Task<std::filesystem::path> fetchSceneClip(std::string clipAddress, std::filesystem::path folder);

}  // namespace bl
