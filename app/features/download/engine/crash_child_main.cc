// Tests: a process that downloads one file with the desktop engine and exits
// when it is done, resuming whatever an earlier run of it left behind.
//
//   download-crash-child FOLDER URL     (the preferences under $XDG_DATA_HOME)
// Exits 0 when the file is complete, 2 when the transfer ended otherwise.

#include <map>
#include <string>

#include "base/async/run_until.h"
#include "features/download/engine/desktop_download_engine.h"
#include "platform/prefs/prefs.h"

namespace {

std::optional<std::string> restartLeftBehind(bl::DesktopDownloadEngine& engine) {
  for (const auto& id : engine.takeInterrupted()) {
    auto next = base::runUntil(engine.resume(id));
    if (!next) next = base::runUntil(engine.retry(id));
    if (next) return next;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  auto& engine = bl::DesktopDownloadEngine::instance();
  std::map<std::string, bl::TransferStatus> ended;
  auto sub = engine.events().connect([&](const bl::DesktopDownloadEvent& e) {
    if (e.status == bl::TransferStatus::complete || e.status == bl::TransferStatus::failed ||
        e.status == bl::TransferStatus::canceled) {
      ended[e.taskId] = e.status;
    }
  });
  base::runUntil(engine.load());
  std::optional<std::string> current = restartLeftBehind(engine);
  if (!current) {
    auto tasks = base::runUntil(engine.loadTasks());
    if (!tasks.empty()) return tasks.back().status == bl::TransferStatus::complete ? 0 : 2;
    current = base::runUntil(engine.enqueue("Big.mkv", argv[1], argv[2]));
  }
  base::runUntil([&] { return ended.contains(*current); }, 600'000);
  platform::Prefs::closeAll();
  return ended[*current] == bl::TransferStatus::complete ? 0 : 2;
}
