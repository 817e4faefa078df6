#pragma once
// Keeps the preferences file usable: before anything reads preferences at
// start-up a damaged file is set aside and the last good backup restored (or
// the store starts empty); while the app runs the backup is kept fresh.
//
// Beside the file: name + ".bak" (the last backup that parsed as a JSON
// object), ".bak.tmp" (a backup being written), ".damaged" (a file set aside).

#include <filesystem>
#include <string_view>

#include "base/async/task.h"

namespace bl {

enum class PrefsRepairOutcome { notNeeded, sound, restored, startedEmpty };

std::string_view outcomeName(PrefsRepairOutcome outcome);

class PrefsRepair {
 public:
  static constexpr std::int64_t kFirstBackupMs = 20'000;
  static constexpr std::int64_t kBackupEveryMs = 600'000;

  // The first call repairs; every later call answers the same result.
  static base::Task<PrefsRepairOutcome> run();
  // One repair pass over the preferences file of the support folder; a repair
  // is reported with severity 13.
  static PrefsRepairOutcome mend();
  // The blocking steps, also usable from a worker.
  static PrefsRepairOutcome repairSync(const std::filesystem::path& file);
  static bool backUpSync(const std::filesystem::path& file);
  // Backs up 20 s from now, then every 600 s, for the rest of the process.
  static void keepBackup();

  // Whether a text holds preferences: not blank, valid UTF-8, a JSON object.
  static bool isSound(std::string_view text);

  static void resetForTest();
};

}  // namespace bl
