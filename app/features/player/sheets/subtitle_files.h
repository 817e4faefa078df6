#pragma once
// A subtitle file picked from disk: read (only its head when the player can
// read the file itself), tested for size, emptiness and format, and turned
// into a track for the player.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.h"
#include "platform/video/tracks.h"

namespace bl {

inline constexpr std::uint64_t kSubtitleFileLimit = 16 * 1024 * 1024;
inline constexpr std::uint64_t kSubtitleHeadLimit = 64 * 1024;

struct PickedSubtitleFile {
  std::string bytes;  // possibly only the head of the file
  std::string name;
  std::optional<std::string> path;
  std::uint64_t size = 0;
};

// None when the viewer cancelled or a picker is already open; a failing picker
// or read is passed on.
base::Task<std::optional<PickedSubtitleFile>> pickSubtitleFile();
// Reads what pickSubtitleFile reads of a picked file (a wrong extension or an
// oversized file is not read at all).
PickedSubtitleFile readPickedSubtitleFile(std::string name, std::optional<std::string> path, std::uint64_t size);

std::string subtitleExtensionOf(std::string_view name);
// The viewer's message, or none when the file may be added.
std::optional<std::string> subtitleFileProblem(std::string_view name, std::string_view bytes, std::uint64_t size);
platform::video::SubtitleTrack subtitleTrackFor(const PickedSubtitleFile& file);

std::string asciiSkeleton(std::string_view bytes);
bool looksLikeSubtitles(std::string_view extension, std::string_view text);

}  // namespace bl
