#pragma once
// What the player screen's commands need beyond its state: the panels its
// buttons open (filled where the panels are joined; an empty call opens
// nothing), and the subtitle cycle's rule.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "platform/video/tracks.h"
#include "ui/view.h"

namespace bl {

// A side panel over the picture: its title, its widest, and its body, which
// closes the panel with an answer through the function it is given.
struct PlayerPanelRequest {
  std::string title;
  double maxWidth = 440;
  std::function<ui::Ref(std::function<void(base::Json)> close)> body;
};

// The side panels and pickers the controls' buttons open over the picture.
struct PlayerPanelCalls {
  // The presenter: answers what the panel closed with, none when it was dismissed.
  std::function<base::Task<std::optional<base::Json>>(PlayerPanelRequest)> present;
  std::function<void()> subtitles;
  std::function<void()> audio;
  std::function<void()> episodes;
  std::function<void()> sleepTimer;
};

struct AppColors;
// The speed panel's rows: one per speed of the ladder, the current one marked.
ui::Ref SpeedPanelBody(double rate, std::function<void(double)> onPick);
// The keyboard shortcuts panel's sections and rows.
ui::Ref PlayerShortcutsBody(const AppColors& c);

// The subtitle track after currentId among the tracks the cycle visits (text
// tracks and "no"; picture subtitles are left out); none when only "no" is left.
std::optional<platform::video::SubtitleTrack> nextSubtitleInCycle(
    const std::vector<platform::video::SubtitleTrack>& tracks, const std::string& currentId);

}  // namespace bl
