#pragma once
// What must hold of the WebVTT reader for any input: shared by the fuzz
// target and the test that replays its corpus.

#include <cstdint>
#include <string>
#include <string_view>

#include "features/player/data/webvtt.h"

namespace bl {

// Empty when everything holds, else what broke.
inline std::string webVttBreaks(std::string_view input) {
  auto cues = parseVttCues(input);
  std::int64_t previous = INT64_MIN;
  for (const auto& c : cues) {
    if (c.startMs >= c.endMs) return "a cue that does not end after it starts";
    if (c.text.empty()) return "a cue without text";
    if (c.startMs < previous) return "cues out of order";
    previous = c.startMs;
  }
  // Every cue is shown at its own start, unless more than 12 cues begin after it first.
  for (std::size_t i = 0; i < cues.size(); ++i) {
    auto shown = cuesAt(cues, cues[i].startMs);
    bool found = false;
    for (const auto& t : shown) found = found || t == cues[i].text;
    std::size_t later = 0;
    for (std::size_t j = i + 1; j < cues.size() && cues[j].startMs <= cues[i].startMs; ++j) ++later;
    if (!found && later < 12) return "a cue not shown at its start";
    if (shown.size() > 12) return "more than 12 cues at once";
  }
  for (const auto& line : dialogueOnlyLines({std::string(input)})) {
    if (line.empty()) return "an empty dialogue line";
  }
  return {};
}

}  // namespace bl
