#pragma once
// The fast download sheet: the in-app way to download a title's fast copies.
// Short steps (season, episodes, quality, audio, subtitles) over the service's
// options, sizes as the viewer picks, then links asked for the choice and each
// answered file handed to the download manager. The service, the manager, the
// season subtitle archive and the metered question are reached through
// FastSheetHooks, so tests and other callers can put their own in.
//
//   co_await showFastDownloadSheet(cx, {.contentId = 42, .title = "Show", .isSeries = true});

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/download/download_guards.h"
#include "features/download/subtitle_download_api.h"
#include "features/fast_download/fast_sheet_rules.h"
#include "ui/key.h"
#include "ui/navigation/snack_bar.h"
#include "ui/view.h"

namespace bl {

class FastSheetHooks {
 public:
  static base::Slot<base::Task<FastOptions>(std::int64_t contentId, std::optional<std::int64_t> season)> options;
  static base::Slot<base::Task<FastLinks>(std::int64_t contentId, FastChoice choice)> links;
  static base::Slot<base::Task<DownloadResult>(FastFile file, std::optional<FastLink> link, FastStartArgs args)> start;
  static base::Slot<base::Task<SeasonZipSaved>(SeasonZipOptions options)> saveSrtZip;
  static base::Slot<base::Task<bool>(MeteredStart ask)> confirmMetered;
};

struct FastSheetArgs {
  std::int64_t contentId = 0;
  std::string title;
  bool isSeries = false;
  std::optional<std::string> posterUrl;
  std::optional<std::string> unlockPosterUrl;
  // When given, the sheet offers the title's other copies: it closes, then calls this.
  std::function<void()> onOtherFiles;
};

// Completes when the sheet has closed.
base::Task<> showFastDownloadSheet(ui::Context& cx, FastSheetArgs args);

class FastDownloadSheet : public ui::StatefulView {
 public:
  explicit FastDownloadSheet(FastSheetArgs args) : args(std::move(args)) {}
  const FastSheetArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class FastDownloadSheetState : public ui::State<FastDownloadSheet> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;

  // What the sheet shows (tests read it).
  const std::optional<FastOptions>& options() const { return _options; }
  const FastPicks& picks() const { return _picks; }
  FastStep step() const { return _step; }
  bool loading() const { return _loading; }
  bool busy() const { return _busy; }
  const std::optional<std::string>& error() const { return _error; }
  std::vector<FastStep> steps() const;

  void loadSeason(std::optional<std::int64_t> season);
  void go(FastStep target);
  void download();

 private:
  base::Task<> load(std::optional<std::int64_t> season);
  base::Task<> handOver();
  base::Task<> refused();
  static base::Task<> saveSrtZip(ui::Context* rootCx, ui::SnackBarMessengerState* messenger, SeasonZipOptions ask);
  // Static, and the guard read first: a member call on a state already freed is itself undefined.
  static bool alive(const base::AliveGuard& g, const FastDownloadSheetState* s) { return bool(g) && s->mounted(); }

  ui::Ref body(ui::Context& cx);
  ui::Ref stepBody(ui::Context& cx);
  ui::Ref seasons(ui::Context& cx);
  ui::Ref episodes(ui::Context& cx);
  ui::Ref qualities(ui::Context& cx);
  ui::Ref audios(ui::Context& cx);
  ui::Ref subtitles(ui::Context& cx);
  ui::Ref footer(ui::Context& cx);
  ui::Ref otherFiles(ui::Context& cx);
  void showOverSheet(const std::string& detail);

  ui::GlobalKey _messengerKey;
  std::optional<FastOptions> _options;
  bool _loading = true;
  std::optional<std::string> _error;
  FastPicks _picks;
  FastStep _step = FastStep::quality;
  bool _busy = false;
  int _gen = 0;
  base::AliveFlag _alive;
};

}  // namespace bl
