/*
 * Checks the preferences file, replaces a damaged one from its backup and keeps that backup fresh.
 * run() and AppStorage::prefs() both reach repairSync() through mend(), while keepBackup() sets
 * timers that lead to backUpSync(). Both directions use isSound(), so a text that would fail the
 * check is neither left in place nor copied to the backup. The files involved are siblings of the
 * preferences file, which lets a rename swap them in within one folder.
 */
#include "core/storage/prefs_repair.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/async/clock.h"
#include "base/async/worker.h"
#include "base/json/json.h"
#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "core/telemetry/error_box.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

// Written by run() alone; a direct mend() neither reads nor fills it.
std::optional<PrefsRepairOutcome> gOutcome;
base::Timer gFirstBackup;
base::Timer gBackups;
bool gKeeping = false;
constexpr int kAsideNames = 100;

// Appends to the whole name and keeps the extension: "a.json" with ".bak" gives "a.json.bak".
fs::path sibling(const fs::path& file, const char* suffix) { return fs::path(file.string() + suffix); }

std::optional<std::string> readText(const fs::path& file) {
  gchar* data = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &data, &length, nullptr)) return std::nullopt;
  // The length is passed along, so zero bytes inside the file are kept for the check to see. GLib
  // allocated the buffer, hence g_free.
  std::string text(data, length);
  g_free(data);
  return text;
}

bool fileIsSound(const fs::path& file) {
  auto text = readText(file);
  return text && PrefsRepair::isSound(*text);
}

// Moves the damaged file out of the way under ".damaged", or ".damaged.1",
// ".damaged.2", ... when that name is taken and cannot be replaced; it is the
// viewer's data, so it is never deleted. Throws when no name takes it.
fs::path setAside(const fs::path& file) {
  std::error_code ec;
  fs::path aside = sibling(file, ".damaged");
  fs::rename(file, aside, ec);
  // Runs only while the last attempt failed. If ".damaged.1" is taken, ec is set again and n = 2
  // tries ".damaged.2"; after kAsideNames failures ec is still set and the function throws.
  for (int n = 1; ec && n <= kAsideNames; ++n) {
    aside = sibling(file, (".damaged." + std::to_string(n)).c_str());
    // symlink_status makes a dangling link count as taken. The call also overwrites ec, so the
    // next line must set it again or the loop would stop as if the move had worked.
    if (fs::exists(fs::symlink_status(aside, ec))) {
      ec = std::make_error_code(std::errc::file_exists);
      continue;
    }
    fs::rename(file, aside, ec);
  }
  if (ec) throw fs::filesystem_error("cannot set the damaged preferences aside", file, ec);
  return aside;
}

std::optional<fs::path> prefsFile() {
  auto support = AppStorage::support();
  if (!support) return std::nullopt;
  return *support / std::string(platform::kPrefsFileName);
}

// text to file through a flushed temporary sibling renamed over it.
void writeThrough(const fs::path& tmp, const fs::path& file, const std::string& text) {
  // O_TRUNC clears a temporary file left by an interrupted run.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("open " + tmp.string() + ": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close() may change errno.
      int err = errno;
      ::close(fd);
      throw std::runtime_error("write " + tmp.string() + ": " + std::strerror(err));
    }
    // A write may take only part of the text: if 4096 of 10000 bytes went out, the next round
    // starts at offset 4096.
    done += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, so the final name does not come to point at data that has not
  // reached the disk.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    throw std::runtime_error("fsync " + tmp.string() + ": " + std::strerror(err));
  }
  ::close(fd);
  fs::rename(tmp, file);
}

// Finds the file anew each time, then reads and writes it on a worker. A backup that is skipped or
// fails is simply left for the next timer.
base::Task<> backUpNow() {
  auto file = prefsFile();
  if (!file) co_return;
  try {
    // Named: GCC 12 destroys a capturing lambda made inside co_await twice.
    auto work = [f = *file] { return PrefsRepair::backUpSync(f); };
    co_await base::onWorker(work);
  } catch (const std::exception& e) {
    base::debugLog("storage", std::string("prefs backup: ") + e.what());
  }
}

}  // namespace

std::string_view outcomeName(PrefsRepairOutcome outcome) {
  switch (outcome) {
    case PrefsRepairOutcome::notNeeded:
      return "notNeeded";
    case PrefsRepairOutcome::sound:
      return "sound";
    case PrefsRepairOutcome::restored:
      return "restored";
    case PrefsRepairOutcome::startedEmpty:
      return "startedEmpty";
  }
  return "notNeeded";
}

bool PrefsRepair::isSound(std::string_view text) {
  // With an explicit length GLib also rejects zero bytes, so a file padded with them is not sound.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  if (text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) return false;
  auto json = base::parseJson(text);
  // Valid JSON of another kind, such as [] or 3, is not a preferences file.
  return json && json->is_object();
}

base::Task<PrefsRepairOutcome> PrefsRepair::run() {
  // The first outcome is kept, even notNeeded, and later calls do no file work. The repair runs
  // inside this call, not on a worker.
  if (!gOutcome) gOutcome = mend();
  co_return *gOutcome;
}

// An exception is logged and answered as notNeeded, so callers must not read that outcome as proof
// of a sound file.
PrefsRepairOutcome PrefsRepair::mend() {
  try {
    auto file = prefsFile();
    if (!file) return PrefsRepairOutcome::notNeeded;
    PrefsRepairOutcome outcome = repairSync(*file);
    if (outcome == PrefsRepairOutcome::restored || outcome == PrefsRepairOutcome::startedEmpty) {
      ErrorBox::record("storage_repaired/prefs: " + std::string(outcomeName(outcome)), "storage", {.severity = 13});
    }
    return outcome;
  } catch (const std::exception& e) {
    base::debugLog("storage", std::string("prefs repair: ") + e.what());
    return PrefsRepairOutcome::notNeeded;
  }
}

PrefsRepairOutcome PrefsRepair::repairSync(const fs::path& file) {
  std::error_code ec;
  // No file at all is the normal state of a first start, not damage.
  if (!fs::exists(fs::symlink_status(file, ec))) return PrefsRepairOutcome::sound;
  if (fileIsSound(file)) return PrefsRepairOutcome::sound;

  fs::path backup = sibling(file, ".bak");
  // The backup is judged before anything moves, so the log line can tell the result.
  bool backupSound = fs::is_regular_file(backup, ec) && fileIsSound(backup);

  // Must come before the copy below, which would otherwise overwrite the damaged data. If it
  // throws, the file stays where it was.
  const fs::path aside = setAside(file);
  base::debugLog("storage", "preferences unreadable, set aside as " + aside.string() +
                                (backupSound ? ": restored from the backup" : ": no sound backup, starting empty"));

  if (!backupSound) return PrefsRepairOutcome::startedEmpty;
  // Copied and not moved, so the backup remains for another repair. For example, a file holding
  // {"a": with a backup of {"a":1} ends as {"a":1}, and the broken text is kept aside.
  fs::copy_file(backup, file, fs::copy_options::overwrite_existing);
  return PrefsRepairOutcome::restored;
}

bool PrefsRepair::backUpSync(const fs::path& file) {
  try {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    auto text = readText(file);
    // Only a text that decodes as an object is copied, so a half-written file never becomes the backup.
    if (!text || !isSound(*text)) return false;
    // The old backup is replaced only by the final rename, so a failure before that leaves it
    // whole.
    writeThrough(sibling(file, ".bak.tmp"), sibling(file, ".bak"), *text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void PrefsRepair::keepBackup() {
  if (gKeeping) return;
  gKeeping = true;
  gFirstBackup = base::Timer::once(kFirstBackupMs, [] {
    base::spawn(backUpNow());
    // The period starts when the first backup fires, so the second comes kFirstBackupMs +
    // kBackupEveryMs after keepBackup().
    gBackups = base::Timer::periodic(kBackupEveryMs, [] { base::spawn(backUpNow()); });
  });
}

void PrefsRepair::resetForTest() {
  gOutcome.reset();
  gFirstBackup.cancel();
  gBackups.cancel();
  gKeeping = false;
}

}  // namespace bl
