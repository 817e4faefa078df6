/*
 * Opens the player's side panels through showPlayerPanel, each as a task that yields an optional
 * result. The input is moved into the builder, which therefore owns it for as long as the panel
 * may be built.
 */
#include "features/player/sheets/player_panels.h"

#include <utility>

namespace bl {

base::Task<std::optional<TrackPick>> showTracksPanel(ui::Context& cx, TracksPanelInput input) {
  const double width = TracksPanelMetrics::maxWidthOf(cx);
  return showPlayerPanel<TrackPick>(
      cx, [input = std::move(input)](ui::Context&) { return ui::make<TracksPanel>(input); }, width);
}

base::Task<std::optional<QualityPanelPick>> showQualityPanel(ui::Context& cx, QualityPanelInput input) {
  return showPlayerPanel<QualityPanelPick>(
      cx, [input = std::move(input)](ui::Context&) { return ui::make<QualityPanel>(input); }, kPlayerPanelWidth);
}

base::Task<std::optional<TitleLink>> showTitleDetailsPanel(ui::Context& cx, TitleDetailsInput input) {
  return showPlayerPanel<TitleLink>(
      cx,
      [input = std::move(input)](ui::Context& panel) {
        TitleDetailsPanelOptions o{
            .contentId = input.contentId, .heading = input.heading, .load = input.load, .onClose = [&panel] {
              closePlayerPanel(panel);
            }};
        // Without live links onLink stays unset; otherwise the chosen link closes the panel and
        // becomes its result.
        if (input.linksLive) o.onLink = [&panel](TitleLink link) { closePlayerPanel(panel, std::move(link)); };
        return ui::make<TitleDetailsPanel>(std::move(o));
      },
      480);
}

}  // namespace bl
