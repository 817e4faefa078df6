#pragma once
// The Downloads screen: every transfer, queued item and finished file of the
// download engine, grouped by title and season, with selection, pause, resume,
// removal, play and watch-while-downloading. Cards in a narrow list, a table
// in the desktop layout from a usable width of 768.
//
// - The list is re-read every 900 ms while the screen is on stage, on the
//   engine's progress events and after every action; it rebuilds only when a
//   task's id, status, progress or stage, or a byte count on disk, changed.
// - Two process-wide counts are read by the download engine: screens on stage
//   (`shownCount`; it opens no second one) and those whose route is current
//   (`frontCount`; its toasts stay quiet meanwhile).
// - Under the local rows, the titles the viewer opened in Telegram, paged by
//   the service; reloaded each time the screen comes to the front and when the
//   signed-in account changes, answers of an older load dropped.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "base/observe/slot.h"
#include "base/observe/subscription.h"
#include "features/download/download_manager.h"
#include "features/download/screen/downloads_live.h"
#include "features/download/screen/downloads_model.h"
#include "features/download/screen/downloads_place.h"
#include "features/download/telegram_downloads.h"
#include "ui/geometry.h"
#include "ui/key.h"
#include "ui/view.h"

namespace ui {
class NavigatorState;
}

namespace bl {

struct AppColors;

class DownloadsScreen : public ui::StatefulView {
 public:
  explicit DownloadsScreen(ui::Key key = {}) : StatefulView(std::move(key)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  static constexpr std::int64_t kPollMs = 900;
  static constexpr std::int64_t kWatchableBytes = 4'194'304;

  // Downloads screens on stage, and those of them whose route is current.
  static int shownCount();
  static int frontCount();
  // Pushes the screen on the root navigator of the narrow layout, unless one is on stage.
  static void openOnRoot(ui::NavigatorState& root);
};

class DownloadsScreenHooks {
 public:
  // Opens a Telegram link outside a sheet (the download sheets' route); empty: nothing opens.
  static inline base::Slot<base::Task<>(ui::Context&, base::AliveGuard, std::string link)> openTelegram{
      "DownloadsScreenHooks.openTelegram"};
};

// The Telegram history section as the screen holds it.
struct TelegramSection {
  std::vector<TelegramDownload> rows;  // in the service's order
  std::int64_t total = 0;
  bool more = false;
  bool loadingMore = false;
  bool loaded = false;  // a page arrived for this account
  bool failed = false;  // the first page failed and nothing is shown
  std::optional<std::string> account;
  std::int64_t generation = 0;
};

class DownloadsScreenState : public ui::State<DownloadsScreen> {
 public:
  void initState() override;
  void didChangeDependencies() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  // The list as last applied, newest first, and what the viewer chose.
  const std::vector<TransferTask>& tasks() const { return _tasks; }
  const std::set<std::string>& selection() const { return _selection; }
  bool loading() const { return _loading; }
  bool failed() const { return _failed; }
  bool frontNow() const;

  // Live state of one task.
  TransferStatus statusOf(const TransferTask& t) const;
  int engineProgress(const TransferTask& t) const;
  int progressOf(const TransferTask& t) const;
  std::optional<std::int64_t> bytesOf(const TransferTask& t) const;
  std::optional<std::string> stageOf(const TransferTask& t) const;
  bool isExpanded(const DownloadGroup& g) const;
  std::string liveIdOf(const std::string& id) const;
  RowFacts factsOf(const TransferTask& t) const;
  const DownloadMeta* recordOf(const std::string& id) const;

  // What a task allows.
  bool isDone(const TransferTask& t) const { return statusOf(t) == TransferStatus::complete; }
  bool pausable(const TransferTask& t) const;
  bool resumable(const TransferTask& t) const;
  bool faulted(const TransferTask& t) const;
  bool watchable(const TransferTask& t) const;
  std::optional<int> groupProgress(const DownloadGroup& g) const;

  // Refresh and measuring.
  base::Task<> refresh();
  void measure();

  // Actions. Each ends with a refresh.
  base::Task<> pauseResume(TransferTask t);
  base::Task<> restart(TransferTask t);
  base::Task<> remove(TransferTask t);
  base::Task<> removeTasks(std::vector<TransferTask> tasks);
  base::Task<> pauseTasks(std::vector<TransferTask> tasks);
  base::Task<> resumeTasks(std::vector<TransferTask> tasks);
  base::Task<> clearFinished();
  base::Task<> play(TransferTask t);
  base::Task<> watch(TransferTask t);
  // Shows the file's folder in the file manager; a snack bar says when that fails.
  base::Task<> reveal(TransferTask t);

  // Selection and folding.
  bool selecting() const { return !_selection.empty(); }
  std::vector<TransferTask> selectedTasks() const;
  void toggleTask(const std::string& id);
  void toggleGroup(const DownloadGroup& g);
  void toggleFold(const DownloadGroup& g);
  void selectAllOrNone();
  void clearSelection();
  void retry();

  // The Telegram history.
  const TelegramSection& telegram() const { return _telegram; }
  base::Task<> loadTelegram();
  base::Task<> moreTelegram();
  base::Task<> removeTelegram(TelegramDownload row);
  // The items appended after the local rows; empty when the section shows nothing.
  std::vector<ui::Ref> telegramRows(bool belowDownloads);
  // The local list and the history together, as pull-to-refresh waits for them.
  base::Task<> refreshAll();

  // The menus.
  base::Task<> showMenu();
  void taskMenu(const TransferTask& t, ui::Offset at);
  void groupMenu(const DownloadGroup& g, ui::Offset at);

 private:
  friend struct DownloadsView;
  struct Read;
  void listen();
  void startPolling();
  void apply(Read read);
  void rebuildRows();
  // The table and the cards trade places: the new list starts at the focused row, else at the
  // row at the top, and the focused row's stop keeps the focus.
  void keepPlaceAcrossLayout();
  void listMoved();
  void dropTasks(const std::vector<std::string>& ids);
  void snack(const std::string& title, const std::string& detail);
  void errorSnack(const std::string& title, const std::string& detail = "");
  static std::optional<std::string> historyAccount();

  std::vector<TransferTask> _tasks;
  bool _loading = true;
  bool _failed = false;
  DownloadRecords _records;
  std::vector<DownloadGroup> _groups;
  std::vector<DownloadRowSpec> _rows;
  std::map<std::int64_t, bool> _folds;
  SpeedMeter _speeds;
  std::map<std::string, std::int64_t> _measured;
  std::map<std::string, DownloadProgress> _live;
  std::set<std::string> _selection;
  ui::GlobalKey _menuKey;
  bool _ticking = true;
  bool _countedShown = false;
  bool _countedFront = false;
  TelegramSection _telegram;
  base::Subscription _accountChanges;
  bool _waitingForWifi = false;
  std::string _lastStages;
  struct RowMemo {
    std::string signature;
    ui::Ref view;
  };
  std::map<std::string, RowMemo> _rowMemo;
  DownloadRowPlaces _places;
  std::optional<bool> _asTable;  // the layout last built
  ui::GlobalKey _listKey;
  int _startRow = 0;                 // where a list made afresh starts
  std::set<std::string> _reissuing;  // tasks being resumed or retried under a new id
  // The bytes on disk moved: the rows rebuild themselves, the screen does not.
  base::Notifier _liveChanges;
  base::Timer _poll;
  base::Subscription _progress;
  base::AliveFlag _alive;
};

}  // namespace bl
