#pragma once
// The drawn items of the Downloads list: a task row and a group header, each
// as a card (narrow list) or a table line (wide list), and the small controls
// the screen shares. Stateless: rebuilt from the screen's state.
//
// Each round action button carries its label as its key, so "Pause download"
// finds it in tests and names it to the viewer.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/app_icon.h"
#include "features/download/screen/downloads_live.h"
#include "features/download/screen/downloads_model.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

struct ActionSpec {
  IconData icon;
  std::string label;
  std::function<void()> onTap;  // none: inert
  bool danger = false;
  bool primary = false;
  bool compact = false;
};
ui::Ref DownloadAction(ActionSpec a);
ui::Ref Tick(bool selected);
ui::Ref Dot(ui::Color color);
// 98 by 55 (48 by 27 compact); a play badge when there is an action.
ui::Ref Thumbnail(std::optional<std::string> poster, std::function<void()> action, bool compact);
ui::Ref EpisodeMark(const std::optional<std::string>& label);
ui::Ref Pill(std::string label, std::function<void()> action);

struct TaskRowSpec {
  RowFacts facts;
  bool selecting = false;
  bool selected = false;
  std::string title;
  std::optional<std::string> secondLine;
  std::optional<std::string> poster;
  std::optional<std::string> episodeLabel;
  bool inGroup = false;
  bool pausable = false;
  std::optional<TableColumns> columns;
  std::function<void()> toggleSelection, play, pauseOrResume, cancel;
  std::function<void()> reveal, watch;   // none when not offered
  std::function<void(ui::Offset)> menu;  // none outside the desktop layout
};
ui::Ref TaskRow(TaskRowSpec s);
std::vector<ActionSpec> taskRowButtons(const TaskRowSpec& s, bool compact = false);

struct GroupHeaderSpec {
  DownloadGroup group;
  bool expanded = false;
  std::optional<int> progress;  // none when every task is complete
  bool selecting = false;
  bool allSelected = false;
  std::optional<TableColumns> columns;
  std::function<void()> toggleFold, toggleSelection;
  std::function<void()> pause, resume, cancelUnfinished;  // none when not offered
  std::function<void(ui::Offset)> menu;
};
ui::Ref GroupHeader(GroupHeaderSpec s);
std::vector<ActionSpec> groupHeaderButtons(const GroupHeaderSpec& s, bool compact = false);

ui::Ref TableHead(TableColumns columns, bool selecting);
ui::Ref TableRule();

}  // namespace bl
