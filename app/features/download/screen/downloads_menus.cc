// The "More" menu of the Downloads header and the context menus of a task and a group.
#include <algorithm>

#include "core/i18n/tr.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/liquid_menu.h"
#include "features/download/download_reveal.h"
#include "features/download/screen/downloads_icons.h"
#include "features/download/screen/downloads_screen.h"

namespace bl {

// The task is taken by value so the coroutine frame holds its own copy across the await. Without a
// file name there is no path to show, and nothing happens.
base::Task<> DownloadsScreenState::reveal(TransferTask t) {
  if (!t.fileName) co_return;
  // Taken before the await because the screen's state can be destroyed while the coroutine is
  // suspended. Afterwards alive is tested ahead of mounted(), since calling a method already needs
  // a living object.
  base::AliveGuard alive = _alive.guard();
  const bool shown = co_await revealDownload(t.folder + "/" + *t.fileName);
  if (shown || !alive || !mounted()) co_return;
  showAppSnackBar(context(), tr("Couldn't show it in files"),
                  {.detail = tr("The file and its folder are gone, or no file manager could be started."),
                   .kind = AppSnackKind::error});
}

base::Task<> DownloadsScreenState::showMenu() {
  std::optional<ui::Rect> anchor = _menuKey.rect();
  if (!anchor || _tasks.empty() || !mounted()) co_return;
  base::AliveGuard alive = _alive.guard();
  auto any = [&](auto pred) { return std::any_of(_tasks.begin(), _tasks.end(), pred); };
  std::vector<MenuItem> items;
  // Pause, resume and cancel are each offered when at least one task qualifies; the three entries
  // after them do not depend on a task's state.
  if (any([&](const TransferTask& t) { return pausable(t); })) items.emplace_back("pauseAll", tr("Pause all"));
  if (any([&](const TransferTask& t) { return resumable(t); })) items.emplace_back("resumeAll", tr("Resume all"));
  if (any([&](const TransferTask& t) { return !isDone(t); })) items.emplace_back("cancelAll", tr("Cancel unfinished"));
  items.emplace_back("select", tr("Select files"));
  items.emplace_back("selectAll", tr("Select all"));
  items.emplace_back("clearDone", tr("Clear finished"));
  // The answer is compared by item id rather than by label, because the labels are translated. An
  // empty answer ends the method.
  std::optional<std::string> chosen = co_await showLiquidMenu(context(), *anchor, std::move(items), "");
  if (!alive || !mounted() || !chosen) co_return;
  if (*chosen == "pauseAll") {
    co_await pauseTasks(_tasks);
  } else if (*chosen == "resumeAll") {
    co_await resumeTasks(_tasks);
  } else if (*chosen == "cancelAll") {
    // Collected after the choice rather than before the menu opened, so a task that statusOf
    // reports complete by then is left out.
    std::vector<TransferTask> unfinished;
    for (const TransferTask& t : _tasks)
      if (statusOf(t) != TransferStatus::complete) unfinished.push_back(t);
    co_await removeTasks(std::move(unfinished));
  } else if (*chosen == "select") {
    // Puts the first task into the selection so that there is one to extend. The list is tested
    // again because it can empty while the menu is open.
    if (!_tasks.empty()) setState([&] { _selection.insert(_tasks.front().id); });
  } else if (*chosen == "selectAll") {
    setState([&] {
      for (const TransferTask& t : _tasks) _selection.insert(t.id);
    });
  } else if (*chosen == "clearDone") {
    co_await clearFinished();
  }
}

// Entries are chosen from the task's state at opening time. The callbacks capture copies, because
// they run after this method has returned, when the reference t may no longer be valid.
void DownloadsScreenState::taskMenu(const TransferTask& t, ui::Offset at) {
  const bool done = isDone(t);
  std::vector<MenuAction> actions;
  if (done && t.fileName) actions.push_back({tr("Play"), AppIcons::play, [this, t] { base::spawn(play(t)); }});
  if (!done && watchable(t))
    actions.push_back({tr("Watch now"), AppIcons::playCircle, [this, t] { base::spawn(watch(t)); }});
  if (!done) {
    const bool canPause = pausable(t);
    // One action, pauseResume, serves three labels: Pause if the task can be paused, else Try
    // again if it faulted, else Resume. The icon has two forms, as the last two labels share the
    // play icon.
    std::string label = canPause ? tr("Pause") : faulted(t) ? tr("Try again") : tr("Resume");
    actions.push_back(
        {label, canPause ? DownloadsIcons::pause : AppIcons::play, [this, t] { base::spawn(pauseResume(t)); }});
  }
  if (t.fileName) actions.push_back({revealLabel(), DownloadsIcons::folder, [this, t] { base::spawn(reveal(t)); }});
  actions.push_back({_selection.contains(t.id) ? tr("Deselect") : tr("Select"), DownloadsIcons::checkCircle,
                     [this, id = t.id] { toggleTask(id); }});
  actions.push_back({done ? tr("Delete…") : tr("Cancel download…"), DownloadsIcons::bin, [this, t] {
                       std::vector<TransferTask> one{t};
                       base::spawn(removeTasks(one));
                     }});
  base::spawn(showContextMenu(context(), std::move(actions), at));
}

void DownloadsScreenState::groupMenu(const DownloadGroup& g, ui::Offset at) {
  // Gathered once and copied into the callback, so the tasks removed are those that were
  // unfinished when the menu opened.
  std::vector<TransferTask> unfinished;
  for (const TransferTask& t : g.tasks)
    if (statusOf(t) != TransferStatus::complete) unfinished.push_back(t);
  auto any = [&](auto pred) { return std::any_of(g.tasks.begin(), g.tasks.end(), pred); };
  // Decides the label only; toggleGroup gets the same group either way. One unselected task is
  // enough to show Select all.
  const bool all =
      std::all_of(g.tasks.begin(), g.tasks.end(), [&](const TransferTask& t) { return _selection.contains(t.id); });
  std::vector<MenuAction> actions;
  actions.push_back(
      {isExpanded(g) ? tr("Collapse") : tr("Expand"), AppIcons::chevronDown, [this, g] { toggleFold(g); }});
  if (any([&](const TransferTask& t) { return pausable(t); }))
    actions.push_back({tr("Pause all"), DownloadsIcons::pause, [this, g] { base::spawn(pauseTasks(g.tasks)); }});
  if (any([&](const TransferTask& t) { return resumable(t); }))
    actions.push_back({tr("Resume all"), AppIcons::play, [this, g] { base::spawn(resumeTasks(g.tasks)); }});
  actions.push_back(
      {all ? tr("Deselect all") : tr("Select all"), DownloadsIcons::checkCircle, [this, g] { toggleGroup(g); }});
  if (!unfinished.empty())
    actions.push_back(
        {tr("Cancel unfinished…"), AppIcons::close, [this, unfinished] { base::spawn(removeTasks(unfinished)); }});
  actions.push_back({tr("Delete all…"), DownloadsIcons::bin, [this, g] { base::spawn(removeTasks(g.tasks)); }});
  base::spawn(showContextMenu(context(), std::move(actions), at));
}

}  // namespace bl
