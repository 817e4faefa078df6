// How the Downloads screen is drawn: its body (loading, failed, empty or the
// list), the card list and the table, the header line, the floating selection
// bar and each row's facts and callbacks.
#include <algorithm>
#include <cmath>

#include "base/observe/notifier.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/tactile.h"
#include "features/collection/widgets/collection_widgets.h"
#include "features/download/download_reveal.h"
#include "features/download/screen/downloads_icons.h"
#include "features/download/screen/downloads_place.h"
#include "features/download/screen/downloads_rows.h"
#include "features/download/screen/downloads_screen.h"
#include "features/download/screen/downloads_states.h"
#include "features/player/launch/external_video.h"
#include "features/shell/app_refresh.h"
#include "features/shell/desktop_shell.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// One item of the list that rebuilds alone when the measured bytes change, so a
// live refresh touches only the rows whose figures moved.
class LiveRow : public ui::StatefulView {
 public:
  // The notifier and the places are borrowed from the screen's state, which must outlive the row.
  LiveRow(base::Notifier* changes, DownloadRowPlaces* places, std::string id, std::function<ui::Ref()> row, ui::Key key)
      : StatefulView(std::move(key)), changes(changes), places(places), id(std::move(id)), row(std::move(row)) {}
  base::Notifier* const changes;
  DownloadRowPlaces* const places;
  const std::string id;
  const std::function<ui::Ref()> row;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Its focus node holds the row's stops, so the screen can tell which row has the focus.
class LiveRowState : public ui::State<LiveRow> {
 public:
  // The notifier triggers a rebuild of this row alone. The row is also registered under its id so
  // that its focus can be traced back to it.
  void initState() override {
    _sub = view().changes->listen([this] { setState(); });
    view().places->add(view().id, &_node, ui::focusManagerOf(context()));
  }
  void didUpdateView(const LiveRow& old) override {
    // The state can be handed a view for another row, and then the registration has to move. With
    // the same id nothing needs doing: build reads the newest callback through view().
    if (old.id == view().id) return;
    old.places->remove(old.id, &_node);
    view().places->add(view().id, &_node, ui::focusManagerOf(context()));
  }
  // The places hold a pointer to this node, so it must be taken out before the node is destroyed.
  void dispose() override { view().places->remove(view().id, &_node); }
  ui::Ref build(ui::Context&) override {
    // The node only groups the stops inside the row. It takes no focus itself and adds no extra
    // stop to keyboard traversal.
    return ui::Focus({.node = &_node, .canRequestFocus = false, .skipTraversal = true}, view().row());
  }

 private:
  base::Subscription _sub;
  ui::FocusNode _node{{.debugLabel = "download row"}};
};

std::unique_ptr<ui::StateBase> LiveRow::createState() const { return std::make_unique<LiveRowState>(); }

}  // namespace

// Holds no data of its own: the functions are static and work on the screen's state, passed as s.
// Control runs from body() to list(), which picks cards() or table(); both send local rows through
// live() and rowOf().
struct DownloadsView {
  using S = DownloadsScreenState;

  // Wraps a row so that a change of measured bytes reruns rowOf for it. The spec is copied into
  // the callback, which runs again long after the list was built.
  static ui::Ref live(S& s, const DownloadRowSpec& row, std::optional<TableColumns> columns, bool desktop) {
    auto* flat = std::get_if<DownloadFlatSpec>(&row);
    auto* child = std::get_if<DownloadChildSpec>(&row);
    const std::string key = flat ? flat->task.id : child ? child->task.id : "group";
    return ui::make<LiveRow>(
        &s._liveChanges, &s._places, downloadRowId(row),
        [&s, row, columns, desktop] { return rowOf(s, row, columns, desktop); }, ui::Key(key));
  }

  static std::function<void()> run(S& s, std::function<base::Task<>()> job) {
    return [job = std::move(job)] { base::spawn(job()); };
  }

  // Turns one task into a row spec. A callback that is left empty means the row does not offer
  // that action, so availability is decided here and not in the row.
  static ui::Ref taskRow(S& s, const TransferTask& t, const DownloadGroup* group, bool inGroup,
                         std::optional<TableColumns> columns, bool desktop) {
    // Null when nothing is recorded for the task; the row then has no episode label.
    const DownloadMeta* r = s.recordOf(t.id);
    TaskRowSpec spec{.facts = s.factsOf(t),
                     .selecting = s.selecting(),
                     .selected = s._selection.contains(t.id),
                     .inGroup = inGroup,
                     .pausable = s.pausable(t),
                     .columns = columns};
    // Inside a group the header already names the title, so a child shows its file name and
    // episode. Outside, the row carries the group's title and poster itself.
    if (inGroup) {
      spec.title = t.fileName ? *t.fileName : tr("Download");
      spec.episodeLabel = r ? r->episodeLabel : std::nullopt;
    } else {
      spec.title = group ? group->title : t.fileName.value_or(tr("Download"));
      // Avoids printing the same text twice. "The Long Quiet" gets "The.Long.Quiet.2019.1080p.mkv"
      // below it, while a row that already has the file name as its title gets no second line.
      if (t.fileName && *t.fileName != spec.title) spec.secondLine = t.fileName;
      spec.poster = group ? group->poster : std::nullopt;
    }
    spec.toggleSelection = [&s, id = t.id] { s.toggleTask(id); };
    // The callbacks hold a copy of the task as it was when the view was built, and a memoised view
    // keeps that copy until its signature changes.
    spec.play = [&s, t] { base::spawn(s.play(t)); };
    spec.pauseOrResume = [&s, t] { base::spawn(s.pauseResume(t)); };
    spec.cancel = [&s, t] { base::spawn(s.remove(t)); };
    // Without a file name there is nothing to reveal.
    if (t.fileName) spec.reveal = [&s, t] { base::spawn(s.reveal(t)); };
    if (s.watchable(t)) spec.watch = [&s, t] { base::spawn(s.watch(t)); };
    if (desktop) spec.menu = [&s, t](ui::Offset at) { s.taskMenu(t, at); };
    return ui::Keyed("task:" + t.id, TaskRow(std::move(spec)));
  }

  static ui::Ref groupHeader(S& s, const DownloadGroup& g, std::optional<TableColumns> columns, bool desktop) {
    // Kept as a function so that the statuses are asked again at the press: a task that finished
    // after the header was built is then not cancelled.
    auto unfinished = [&s, g] {
      std::vector<TransferTask> out;
      for (const TransferTask& t : g.tasks)
        if (s.statusOf(t) != TransferStatus::complete) out.push_back(t);
      return out;
    };
    GroupHeaderSpec spec{.group = g,
                         .expanded = s.isExpanded(g),
                         .progress = s.groupProgress(g),
                         .selecting = s.selecting(),
                         .allSelected = allSelected(s, g),
                         .columns = columns};
    spec.toggleFold = [&s, g] { s.toggleFold(g); };
    spec.toggleSelection = [&s, g] { s.toggleGroup(g); };
    auto any = [&](auto pred) { return std::any_of(g.tasks.begin(), g.tasks.end(), pred); };
    // One suitable task is enough to offer the action, and the group's whole task list is then
    // passed on. Resume below works the same way.
    if (any([&](const TransferTask& t) { return s.pausable(t); }))
      spec.pause = [&s, g] { base::spawn(s.pauseTasks(g.tasks)); };
    if (any([&](const TransferTask& t) { return s.resumable(t); }))
      spec.resume = [&s, g] { base::spawn(s.resumeTasks(g.tasks)); };
    if (!unfinished().empty()) spec.cancelUnfinished = [&s, unfinished] { base::spawn(s.removeTasks(unfinished())); };
    if (desktop) spec.menu = [&s, g](ui::Offset at) { s.groupMenu(g, at); };
    // Groups without a content id get -1 in the key, so the title is what keeps those apart.
    return ui::Keyed("group:" + g.title + std::to_string(g.contentId.value_or(-1)), GroupHeader(std::move(spec)));
  }

  // True for a group without tasks, as all_of is on an empty range.
  static bool allSelected(const S& s, const DownloadGroup& g) {
    return std::all_of(g.tasks.begin(), g.tasks.end(),
                       [&](const TransferTask& t) { return s._selection.contains(t.id); });
  }

  // What a row shows; an unchanged row keeps its very view, so it neither rebuilds nor repaints.
  static std::string taskSignature(S& s, const TransferTask& t, const DownloadGroup* group, bool inGroup) {
    // Anything a row draws that can change needs a part in this string; otherwise rowOf keeps
    // returning the old view. The separators stop neighbouring values from running together.
    const RowFacts f = s.factsOf(t);
    std::string sig = t.id + '|' + std::to_string(int(t.status)) + '|' + std::to_string(int(f.status)) + '|' +
                      std::to_string(f.progress) + '|' + f.stage.value_or("") + '|' + std::to_string(f.retrying) + '|' +
                      std::to_string(f.bytesDone.value_or(-1)) + '|' +
                      std::to_string(std::llround(f.speed.value_or(-1))) + '|' + std::to_string(s.pausable(t)) +
                      std::to_string(s.watchable(t)) + std::to_string(s._selection.contains(t.id)) +
                      std::to_string(inGroup);
    if (group) sig += '|' + group->title + '|' + group->poster.value_or("");
    return sig;
  }
  static std::string groupSignature(S& s, const DownloadGroup& g) {
    std::string sig = "g|" + g.title + '|' + g.poster.value_or("") + '|' + std::to_string(g.bytes) + '|' +
                      std::to_string(s.groupProgress(g).value_or(-1)) + '|' + std::to_string(s.isExpanded(g)) +
                      std::to_string(allSelected(s, g));
    // Each task adds its status and whether it can be paused or resumed, because these decide
    // which actions the header offers.
    for (const TransferTask& t : g.tasks)
      sig += '|' + t.id + std::to_string(int(s.statusOf(t))) + std::to_string(s.pausable(t)) +
             std::to_string(s.resumable(t));
    return sig;
  }

  // Builds a row, or returns the view from the last time if nothing it shows has changed. It runs
  // on each rebuild of a LiveRow, so the signature must stay cheaper than the view.
  static ui::Ref rowOf(S& s, const DownloadRowSpec& row, std::optional<TableColumns> columns, bool desktop) {
    auto* flat = std::get_if<DownloadFlatSpec>(&row);
    auto* child = std::get_if<DownloadChildSpec>(&row);
    const TransferTask* t = flat ? &flat->task : child ? &child->task : nullptr;
    // A flat row has both a task and a group, a child has a task only, and a header a group only.
    // So g may be used without a check where t is null.
    const DownloadGroup* g = flat ? &flat->group : child ? nullptr : &std::get<DownloadHeaderSpec>(row).group;
    std::string sig = t ? taskSignature(s, *t, flat ? g : nullptr, child != nullptr) : groupSignature(s, *g);
    // Adds what affects a row from outside: the layout, the platform and selection mode. Without
    // these, a switch from table to cards would return rows built for the table.
    sig += '|' + std::to_string(columns ? columns->gap : 0) + std::to_string(desktop) + std::to_string(s.selecting());
    const std::string key = t ? t->id : "group:" + std::to_string(g->contentId.value_or(-1)) + g->title;
    // Creates an empty entry on first use, which is why the view is checked for null before the
    // signatures are compared.
    S::RowMemo& memo = s._rowMemo[key];
    if (memo.view && memo.signature == sig) return memo.view;
    memo.signature = std::move(sig);
    memo.view = t ? taskRow(s, *t, flat ? g : nullptr, child != nullptr, columns, desktop)
                  : groupHeader(s, *g, columns, desktop);
    return memo.view;
  }

  // Shows the title with general actions, or the number selected with the selection's own actions.
  // It is not memoised, so it follows the state at each build.
  static ui::Ref header(S& s, const AppColors& c) {
    const bool none = s._selection.empty();
    const std::string title = none ? tr("Downloads") : std::to_string(s._selection.size()) + " selected";
    ui::Refs actions;
    if (none) {
      actions.push_back(DownloadAction({DownloadsIcons::folder, tr("Open a video file"), [&s] {
                                          LaunchView view(&s.context(), s._alive.guard());
                                          base::spawn(pickAndOpenExternalVideo(view));
                                        }}));
      // The menu is left out when there are no local tasks, which can happen while the Telegram
      // history fills the list.
      if (!s._tasks.empty()) {
        actions.push_back(ui::Gap(6));
        actions.push_back(ui::Keyed(
            s._menuKey, DownloadAction({DownloadsIcons::dots, tr("More"), [&s] { base::spawn(s.showMenu()); }})));
      }
    } else {
      // Equal sizes are read as everything being selected, so the selection must hold only ids
      // that are in _tasks. selectAllOrNone makes the same comparison, which keeps the label and
      // the action in step.
      const bool all = s._selection.size() == s._tasks.size();
      actions.push_back(DownloadAction(
          {DownloadsIcons::checklist, all ? tr("Select none") : tr("Select all"), [&s] { s.selectAllOrNone(); }}));
      actions.push_back(ui::Gap(6));
      actions.push_back(DownloadAction({AppIcons::close, tr("Clear selection"), [&s] { s.clearSelection(); }}));
    }
    ui::Refs line{ui::Expanded(ui::Text(title, {.style = AppTypography::head(28, {.color = c.text}), .maxLines = 1}))};
    line.insert(line.end(), actions.begin(), actions.end());
    return ui::Padding({.bottom = 8}, ui::Row(line));
  }

  // Item 0 is the header, then come the local rows, then the Telegram items. With 3 rows and 4
  // Telegram items the count is 8, and index 4 is the Telegram heading. A startRow of 2 becomes
  // item 3, past the header; 0 starts at the very top.
  static ui::Ref cards(S& s, const AppColors& c, bool desktop, std::vector<ui::Ref> telegram, int startRow) {
    // The builder gets its own copy, so its indexes keep matching the item count even if _rows is
    // rebuilt before the next build of the list.
    const std::vector<DownloadRowSpec> rows = s._rows;
    const int count = static_cast<int>(rows.size() + telegram.size()) + 1;
    return ui::LazyList({.physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true}),
                         .itemCount = count,
                         .builder = [&s, c, rows, desktop, telegram](ui::Context&, int i) -> ui::Ref {
                           if (i == 0) return header(s, c);
                           const std::size_t at = static_cast<std::size_t>(i - 1);
                           if (at >= rows.size()) {
                             const std::size_t item = at - rows.size();
                             // The first item is the heading, or the failure's heading, which
                             // brings its own top gap.
                             return item == 0 ? telegram[0] : ui::Padding({.top = 12}, telegram[item]);
                           }
                           const DownloadRowSpec& row = rows[at];
                           const bool child = std::holds_alternative<DownloadChildSpec>(row);
                           ui::Ref item = live(s, row, std::nullopt, desktop);
                           // Episodes are set in by 12 and sit closer together, so they read as
                           // part of the header above them.
                           return ui::Padding({.left = child ? 12.0 : 0.0, .top = child ? 6.0 : 12.0}, item);
                         },
                         .padding = {16, 20, 16, 120},
                         .initialItem = startRow > 0 ? startRow + 1 : 0});
  }

  // Like cards(), but with two items before the rows: the header line and the column heads. A
  // startRow of 2 therefore becomes item 4.
  static ui::Ref table(S& s, const AppColors& c, TableColumns columns, std::vector<ui::Ref> telegram, int startRow) {
    const std::vector<DownloadRowSpec> rows = s._rows;
    const int count = static_cast<int>(rows.size() + telegram.size()) + 2;
    const bool selecting = s.selecting();
    return ui::LazyList({.physics = AppScrollPhysics::bouncing(ui::ScrollPhysics{.alwaysScrollable = true}),
                         .itemCount = count,
                         .builder = [&s, c, rows, columns, selecting, telegram](ui::Context&, int i) -> ui::Ref {
                           if (i == 0) return ui::Padding({.bottom = 8}, header(s, c));
                           if (i == 1) return TableHead(columns, selecting);
                           const std::size_t at = static_cast<std::size_t>(i - 2);
                           if (at >= rows.size()) return ui::Padding({.bottom = 12}, telegram[at - rows.size()]);
                           ui::Ref item = live(s, rows[at], columns, true);
                           // The last local row gets space below it instead of a rule, whether or
                           // not the Telegram section follows.
                           if (at + 1 == rows.size()) return ui::Padding({.bottom = 12}, item);
                           return ui::Column({item, TableRule()});
                         },
                         .padding = {16, 20, 16, 120},
                         .initialItem = startRow > 0 ? startRow + 2 : 0});
  }

  // The history's rows are built with the list, so they follow its state on every build of the screen.
  static ui::Ref list(S& s, const AppColors& c, bool desktop, std::vector<ui::Ref> telegram) {
    ui::Ref content =
        ui::LayoutBuilder([&s, c, desktop, telegram](ui::Context&, const ui::Constraints& box) -> ui::Ref {
          // The 32 is the list's side padding, 16 on the left and 16 on the right. With no local
          // rows there are no columns, so a history on its own is drawn with cards().
          const auto columns =
              desktop && !s._rows.empty() ? TableColumns::forWidth(box.maxWidth - 32) : std::optional<TableColumns>();
          // _asTable is empty until the first layout, so the place is kept only on a real change
          // between table and cards. This comes before the new list is made, because that list
          // takes _startRow.
          if (s._asTable && *s._asTable != columns.has_value()) s.keepPlaceAcrossLayout();
          s._asTable = columns.has_value();
          if (columns) return ui::Keyed("table", table(s, c, *columns, telegram, s._startRow));
          return ui::Keyed("cards", cards(s, c, desktop, telegram, s._startRow));
        });
    content = ui::ScrollNotificationListener(
        [&s](const ui::ScrollNotification& n) {
          // Depth 0 is the list itself; a scrollable nested inside a row does not count as the
          // list moving.
          if (n.depth == 0) s.listMoved();
          return false;
        },
        ui::Keyed(s._listKey, content));
    return ui::make<AppRefresh>(AppRefreshOptions{.onRefresh = [&s]() { return s.refreshAll(); }, .child = content});
  }

  // Picks one face, and the order of the tests matters: loading hides an earlier failure, and the
  // empty view comes last, once both the local tasks and the history are known to have nothing.
  // The keys let the switcher tell the faces apart.
  static ui::Ref body(S& s, const AppColors& c, bool desktop, bool canGoBack) {
    const TelegramSection& history = s._telegram;
    // True from the moment an account is known until its first page arrives or fails. Without an
    // account it is false, so the screen does not wait for a history nobody asked for.
    const bool historyDue = history.account && !history.loaded && !history.failed;
    // Local tasks are shown at once, even if the history is still on its way. The skeleton waits
    // for the history only when there is nothing else to show.
    if (s._loading || (s._tasks.empty() && historyDue)) return ui::Keyed("loading", LoadingList());
    if (s._failed) return ui::Keyed("failed", FailedView([&s] { s.retry(); }));
    std::vector<ui::Ref> telegram = s.telegramRows(!s._rows.empty());
    if (s._tasks.empty() && telegram.empty()) return ui::Keyed("empty", EmptyView(canGoBack));
    return ui::Keyed("list", list(s, c, desktop, std::move(telegram)));
  }

  static ui::Ref selectionBar(S& s) {
    // The callbacks keep this copy, so a press acts on the tasks the bar was built for, even if
    // the selection changes in between.
    std::vector<TransferTask> chosen = s.selectedTasks();
    auto any = [&](auto pred) { return std::any_of(chosen.begin(), chosen.end(), pred); };
    const auto done = std::count_if(chosen.begin(), chosen.end(), [&](const TransferTask& t) { return s.isDone(t); });
    SelectionBarSpec bar;
    if (any([&](const TransferTask& t) { return s.pausable(t); }))
      bar.pause = [&s, chosen] { base::spawn(s.pauseTasks(chosen)); };
    if (any([&](const TransferTask& t) { return s.resumable(t); }))
      bar.resume = [&s, chosen] { base::spawn(s.resumeTasks(chosen)); };
    // Three finished tasks out of three give "Delete", one of three gives "Remove" and none gives
    // "Cancel". An empty list would count as all finished, but build() shows no bar then.
    bar.removeLabel = done == static_cast<long>(chosen.size()) ? tr("Delete") : done > 0 ? tr("Remove") : tr("Cancel");
    bar.remove = [&s, chosen] { base::spawn(s.removeTasks(chosen)); };
    return SelectionBar(std::move(bar));
  }
};

// Stacks the selection bar over the page, so it floats above the list. The 120 of padding at the
// bottom of the list leaves room to scroll the last row clear of it.
ui::Ref DownloadsScreenState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const bool desktop = DesktopShell::of(cx);
  ui::NavigatorState* nav = ui::Navigator::maybeOf(cx);
  const bool canGoBack = nav && nav->canPop();
  ui::Refs column;
  if (!desktop && canGoBack) column.push_back(BackRow());
  column.push_back(
      ui::Expanded(ui::AnimatedSwitcher({.durationMs = 220}, DownloadsView::body(*this, c, desktop, canGoBack))));
  ui::Refs layers{ui::PositionedFill(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, column))};
  // The selection may hold ids whose tasks are gone, so the tasks themselves are checked too.
  // Otherwise an empty bar could appear.
  if (selecting() && !selectedTasks().empty())
    layers.push_back(ui::Positioned({.left = 16, .right = 16, .bottom = 16}, DownloadsView::selectionBar(*this)));
  return ui::Box({.decoration = {.color = c.background}}, ui::Stack(layers));
}

// ---- Selection and folding

std::vector<TransferTask> DownloadsScreenState::selectedTasks() const {
  std::vector<TransferTask> out;
  // Walks the tasks and not the selection, so the result follows the order of _tasks and skips ids
  // that no longer have a task.
  for (const TransferTask& t : _tasks)
    if (_selection.contains(t.id)) out.push_back(t);
  return out;
}

void DownloadsScreenState::toggleTask(const std::string& id) {
  setState([&] {
    // erase returns how many entries it removed, so zero means the id was not selected and has to
    // be added.
    if (!_selection.erase(id)) _selection.insert(id);
  });
}

void DownloadsScreenState::toggleGroup(const DownloadGroup& g) {
  // Decided before the loop, which changes the very set it is read from. A group that is partly
  // selected becomes fully selected; only a full one is cleared.
  const bool all = DownloadsView::allSelected(*this, g);
  setState([&] {
    for (const TransferTask& t : g.tasks) {
      if (all)
        _selection.erase(t.id);
      else
        _selection.insert(t.id);
    }
  });
}

void DownloadsScreenState::toggleFold(const DownloadGroup& g) {
  // Folds are stored by content id, so a group without one cannot be folded or unfolded by hand.
  if (!g.contentId) return;
  setState([&] {
    // The right side is evaluated first, so isExpanded sees the folds before operator[] can add an
    // entry for this group. The rows are rebuilt afterwards, within the same state change.
    _folds[*g.contentId] = !isExpanded(g);
    rebuildRows();
  });
}

void DownloadsScreenState::selectAllOrNone() {
  setState([&] {
    if (_selection.size() == _tasks.size()) {
      _selection.clear();
    } else {
      for (const TransferTask& t : _tasks) _selection.insert(t.id);
    }
  });
}

void DownloadsScreenState::clearSelection() {
  setState([&] { _selection.clear(); });
}

// The flags change before the refresh starts, so the skeleton replaces the failed view at once and
// the retry button cannot be pressed twice.
void DownloadsScreenState::retry() {
  setState([&] {
    _loading = true;
    _failed = false;
  });
  base::spawn(refresh());
}

// Gives a percentage, or nothing once every task is complete. An empty group also counts as
// complete, which keeps the division by the task count below away from zero.
std::optional<int> DownloadsScreenState::groupProgress(const DownloadGroup& g) const {
  const auto& ts = g.tasks;
  if (std::all_of(ts.begin(), ts.end(), [&](const TransferTask& t) { return statusOf(t) == TransferStatus::complete; }))
    return std::nullopt;
  // Weighting by size needs a known size of at least one byte for every task. A single unknown
  // size sends the whole group to the plain average.
  const bool sized = std::all_of(ts.begin(), ts.end(), [&](const TransferTask& t) {
    const DownloadMeta* r = recordOf(t.id);
    return r && r->sizeBytes && *r->sizeBytes >= 1;
  });
  if (sized) {
    double total = 0, done = 0;
    for (const TransferTask& t : ts) {
      // Read without a check because the sized test has just proved that each record and its size
      // exist.
      const std::int64_t expected = *recordOf(t.id)->sizeBytes;
      total += static_cast<double>(expected);
      // A complete task counts with its full expected size, whatever bytes were measured, so it
      // cannot hold the group below 100.
      done += static_cast<double>(statusOf(t) == TransferStatus::complete ? expected : bytesOf(t).value_or(0));
    }
    // With 1000 bytes complete and 500 of another 3000, this is 1500 / 4000 = 37.5, rounded to 38.
    // The clamp matters when more bytes arrive than the recorded size announced.
    return static_cast<int>(std::lround(std::clamp(done / total * 100, 0.0, 100.0)));
  }
  double sum = 0;
  for (const TransferTask& t : ts) sum += progressOf(t);
  // Every task weighs the same here: 100, 0 and 25 give 125 / 3 = 41.7, shown as 42.
  return static_cast<int>(std::lround(sum / static_cast<double>(ts.size())));
}

}  // namespace bl
