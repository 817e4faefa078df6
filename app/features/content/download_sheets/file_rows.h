#pragma once
// The rows of the Telegram files sheet: a release file with its badges and
// download button, a season with its "Download" pill, and the skeleton shown
// while the sheet loads.

#include <cstdint>
#include <functional>
#include <optional>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/content/data/download_file.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

struct FileRowArgs {
  DownloadFile file;
  bool last = false;
  bool best = false;
  std::optional<std::int64_t> runtimeMinutes;
};
ui::Ref FileRow(ui::Context& cx, FileRowArgs args);
ui::Ref SheetSkeleton();

// The round download button at the end of a file row.
class DownloadTrigger : public ui::StatefulView {
 public:
  explicit DownloadTrigger(DownloadFile file, ui::Key key = {}) : StatefulView(std::move(key)), file(std::move(file)) {}
  const DownloadFile file;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class DownloadTriggerState : public ui::State<DownloadTrigger> {
 public:
  ui::Ref build(ui::Context& cx) override;
  bool busy() const { return _busy; }

 private:
  base::Task<> _openMenu();
  base::Task<> _start();
  base::Task<> _copyLink();
  void _goPremium();

  ui::GlobalKey _anchor;
  bool _busy = false;
  base::AliveFlag _alive;
};

// A season with its "Download" pill; browse (a tree folder) and telegram (the link) may be absent.
struct SeasonRowArgs {
  DownloadSeason season;
  std::function<void()> browse;
  std::function<void()> telegram;
};

class SeasonRow : public ui::StatefulView {
 public:
  explicit SeasonRow(SeasonRowArgs args, ui::Key key = {}) : StatefulView(std::move(key)), args(std::move(args)) {}
  const SeasonRowArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SeasonRowState : public ui::State<SeasonRow> {
 public:
  ui::Ref build(ui::Context& cx) override;

 private:
  base::Task<> _openMenu();
  ui::GlobalKey _pill;
  base::AliveFlag _alive;
};

}  // namespace bl
