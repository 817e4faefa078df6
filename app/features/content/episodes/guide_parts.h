#pragma once
// Small views and actions both episode guides use: the heading, a note, the
// error line with Retry, the crown line that opens Premium, the season pick
// menu, and the snack bar of a watched save the service refused.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/premium_stream_api.h"
#include "features/player/data/episode_meta.h"
#include "ui/view.h"

namespace bl {

// The text without surrounding white space; empty for none.
std::string guideTrimmed(const std::optional<std::string>& text);
// A file's own title: the metadata's, else the file's, else its label, else its name.
std::string fileEpisodeTitle(const StreamEpisode& file, const std::optional<EpisodeMeta>& meta);
// An announced episode's title, else "Episode {0}".
std::string metaEpisodeTitle(const EpisodeMeta& meta);
// The smaller still, else the still, when the metadata has one.
std::optional<std::string> metaStillOf(const EpisodeMeta& meta);

ui::Ref guideHeading(ui::Context& cx, const std::optional<std::string>& countLabel);
ui::Ref guideNote(ui::Context& cx, const std::string& text);
ui::Ref guideError(ui::Context& cx, std::function<void()> onRetry);
ui::Ref premiumLine(ui::Context& cx, std::function<void()> onTap);
// A pill with the chosen option's label (the first option's when none matches)
// that opens a menu of the labels under itself; picks only report a change.
ui::Ref seasonDropdown(std::vector<std::pair<std::string, std::string>> options, std::string selected,
                       std::function<void(std::string)> onPick);
void showWatchedSaveFailed(ui::Context& cx);
// Says "Couldn't save that" when the save answers false while the view of `alive` lasts.
void reportRefusal(base::Task<bool> saving, ui::Context& cx, base::AliveGuard alive);
// The Premium screen, for the title, while the view of `alive` lasts.
void openPremiumFor(ui::Context& cx, base::AliveGuard alive, std::string title);

}  // namespace bl
