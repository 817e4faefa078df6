#pragma once
// The panels and pages the player screens and their controls open, one entry
// function each. Every one answers asynchronously with what the viewer picked,
// or none when the panel was closed, tapped outside or left with Escape; the
// caller then changes nothing.
//
//   auto pick = co_await showQualityPanel(cx, {.options = opts, .current = i});
//   if (pick && pick->option) co_await switchQuality(*pick->option);

#include <optional>

#include "base/async/task.h"
#include "features/player/sheets/episode_browser.h"
#include "features/player/sheets/player_sheets.h"
#include "features/player/sheets/quality_panel.h"
#include "features/player/sheets/title_details_panel.h"
#include "features/player/sheets/tracks_panel.h"

namespace bl {

// The tracks panel, TracksPanelMetrics.maxWidthOf wide at most: the track picked.
base::Task<std::optional<TrackPick>> showTracksPanel(ui::Context& cx, TracksPanelInput input);

// The quality panel, 440 wide at most.
base::Task<std::optional<QualityPanelPick>> showQualityPanel(ui::Context& cx, QualityPanelInput input);

// The sleep-timer panel, 240 wide at most: a pick with no choice turns the timer off.
// (showSleepTimerPanel, player_sheets.h)

// The playing title's details, 480 wide at most: a tapped person or studio.
struct TitleDetailsInput {
  std::int64_t contentId = 0;
  std::string heading;
  std::function<base::Task<TitleFacts>(std::int64_t)> load = fetchTitleFacts;
  // Faces and studios answer only while links can be opened.
  bool linksLive = TitleDetailsHooks::openLink.filled();
};
base::Task<std::optional<TitleLink>> showTitleDetailsPanel(ui::Context& cx, TitleDetailsInput input);

// The season picker of narrow layouts: showSeasonOverlay (player_sheets.h).

// The episode browser, a full-window page over the player: the episode picked
// and its season. (showEpisodeBrowser, episode_browser.h)

}  // namespace bl
