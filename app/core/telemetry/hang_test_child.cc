// A process that hangs: it starts the watcher, beats once from the screen
// given, then never beats again until it is killed.
#include <unistd.h>

#include <filesystem>

#include "core/telemetry/hang_watchdog.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  auto helper = bl::HangWatchdog::spawnHelper(std::filesystem::path(argv[1]), bl::HangWatchdog::kThresholdMs);
  if (!helper) return 1;
  helper->send(bl::HangHelper::Command::resume);
  helper->send(bl::HangHelper::Beat{true, argc > 2 ? std::optional<std::string>(argv[2]) : std::nullopt});
  for (;;) pause();
}
