#pragma once
// The route decision for one file or one season: under a scope's way a single
// route runs at once; otherwise (several, none, or a locked file) a small
// panel opens beside the button that lists them.

#include <functional>
#include <optional>

#include "base/async/task.h"
#include "features/content/download_sheets/download_scope.h"
#include "ui/geometry.h"

namespace ui {
class Context;
}

namespace bl {

using ChoiceAction = std::function<void()>;

struct DownloadChoice {
  bool locked = false;  // downloadable here, but not for this viewer yet
  ChoiceAction telegram;
  ChoiceAction onBrowse;
  ChoiceAction onCopyLink;
  ChoiceAction onFastDownload;
};

// What a way leaves of the routes: telegram keeps only Telegram and never
// locks, app drops Telegram.
DownloadChoice choiceUnder(std::optional<DownloadWay> way, DownloadChoice choice);
// The one route that runs without the panel; none when the panel must open.
ChoiceAction directRoute(std::optional<DownloadWay> way, const DownloadChoice& choice);

// The panel's top-left corner: 6 under the anchor (6 above it when it would
// pass the floor), its right edge on the anchor's, kept 12 inside the insets.
ui::Offset choicePanelPosition(ui::Rect anchor, ui::Size screen, ui::Insets insets, ui::Size panel);
inline constexpr double kChoicePanelWidth = 240;

// Completes at once when a route ran directly, else when the panel closes.
base::Task<> showDownloadChoice(ui::Context& cx, ui::Rect anchor, DownloadChoice choice);

}  // namespace bl
