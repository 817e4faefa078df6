#pragma once
// WebVTT cues: the reader, the lookup of the cues to show at a position, and
// the dialogue-only filter that drops sound descriptions, speakers and music.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

struct StreamCue {
  std::int64_t startMs = 0;
  std::int64_t endMs = 0;
  std::string text;
};

std::vector<StreamCue> parseVttCues(std::string_view text);
std::int64_t _vttMs(std::string_view time);
std::string cuePlainText(std::string_view joined);
std::vector<std::string> cuesAt(const std::vector<StreamCue>& cues, std::int64_t positionMs);
std::vector<std::string> dialogueOnlyLines(const std::vector<std::string>& texts);
std::string _dialogueOnly(std::string_view line);

}  // namespace bl
