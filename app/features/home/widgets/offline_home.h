#pragma once
// The home while the service cannot be reached: a banner that says why with a
// retry, then what plays from this device with no connection (continue-watching
// entries with a downloaded copy, the downloaded titles, or a note that nothing
// is downloaded) and a link to Downloads. Playing opens the player on the file.
//
// The shelf comes from the downloads through `OfflineHome::readShelf`; until
// that is filled the device has nothing to offer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/slot.h"
#include "base/observe/subscription.h"
#include "features/home/data/continue_watching.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/local_copy_record.h"
#include "ui/view.h"

namespace bl {

// A finished file on disk, with what the player needs to open it.
// A finished download the offline home plays.
using OfflineCopy = LocalCopy;

struct OfflineResumeItem {
  ContinueEntry entry;
  OfflineCopy copy;
  // The entry's own file; false: the same episode found by its label.
  bool exact = true;
};

struct OfflineTitleItem {
  std::string title;
  bool isSeries = false;
  std::optional<std::string> poster;
  int fileCount = 1;
  std::int64_t bytes = 0;
  // Present only when the title has exactly one finished file and a title id.
  std::optional<OfflineCopy> copy;
};

struct OfflineHomeShelf {
  std::vector<OfflineResumeItem> resumes;
  std::vector<OfflineTitleItem> titles;
  bool isEmpty() const { return resumes.empty() && titles.empty(); }
};

// "3 episodes" or "Film", then " · " and the size ("900 B", "1.5 MB", "512 MB") when there is one.
std::string offlineTitleMeta(const OfflineTitleItem& title);

struct OfflineHomeOptions {
  std::function<void()> onRetry;
  // A retry the viewer started is running.
  bool retrying = false;
  // The device itself is offline (else the service did not answer).
  bool deviceOffline = false;
};

class OfflineHome : public ui::StatefulView {
 public:
  explicit OfflineHome(OfflineHomeOptions o) : StatefulView(ui::Key("offline-home")), o(std::move(o)) {}
  const OfflineHomeOptions o;
  // What plays from the device, over the continue-watching entries; never fails.
  static inline base::Slot<base::Task<OfflineHomeShelf>(std::vector<ContinueEntry>)> readShelf{
      "OfflineHome.readShelf",
      [](std::vector<ContinueEntry>) -> base::Task<OfflineHomeShelf> { co_return OfflineHomeShelf{}; }};
  std::unique_ptr<ui::StateBase> createState() const override;
};

class OfflineHomeState : public ui::State<OfflineHome> {
 public:
  void initState() override;
  void didChangeDependencies() override;
  void dispose() override { _sub = {}; }
  ui::Ref build(ui::Context& cx) override;

  const std::optional<OfflineHomeShelf>& shelf() const { return _shelf; }
  void play(const OfflineCopy& copy, std::optional<std::string> fallbackArt = std::nullopt);

 private:
  void read();
  ui::Ref resumeRail(ui::Context& cx);
  ui::Ref titlesRail(ui::Context& cx);
  ui::Ref titleCard(ui::Context& cx, const OfflineTitleItem& title, double w);

  std::optional<OfflineHomeShelf> _shelf;
  int _generation = 0;
  bool _active = true;
  base::Subscription _sub;
  base::AliveFlag _alive;
};

}  // namespace bl
