#pragma once
// Shared by the files of the kept subtitles: folder listing, keys and the
// state of the process (which videos were settled, which are being saved).

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/event.h"
#include "features/download/download_subtitles.h"

namespace bl {

struct SubtitleKeeping {
  // The cleaned file-name stem of a video (no folder, no last extension).
  static std::string stemOf(const std::string& videoPath);
  // Every parsable file of the folder, links not followed; a listing failure gives those found so far.
  static std::vector<KeptSubtitleEntry> list(const std::string& folder);
  // The copies (neither part files nor markers) of one video.
  static std::vector<KeptSubtitleEntry> kept(const std::string& videoPath);
  static std::uint64_t nextPart() { return ++state().partCounter; }

  struct State {
    std::set<std::string> asked, unwell, saving;
    std::shared_ptr<base::Event> running;  // the running backfill's end
    bool again = false;
    std::uint64_t partCounter = 0;
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace bl
