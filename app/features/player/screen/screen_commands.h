#pragma once
// What the player screen's commands need beyond its state: the panels its
// buttons open (filled where the panels are joined; an empty call opens
// nothing), and the subtitle cycle's rule.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/video/tracks.h"

namespace bl {

// The side panels and pickers the controls' buttons open over the picture.
struct PlayerPanelCalls {
  std::function<void()> subtitles;
  std::function<void()> audio;
  std::function<void()> episodes;
  std::function<void()> speed;
  std::function<void()> sleepTimer;
  std::function<void()> shortcuts;
  std::function<void()> details;
};

// The subtitle track after currentId among the tracks the cycle visits (text
// tracks and "no"; picture subtitles are left out); none when only "no" is left.
std::optional<platform::video::SubtitleTrack> nextSubtitleInCycle(
    const std::vector<platform::video::SubtitleTrack>& tracks, const std::string& currentId);

}  // namespace bl
