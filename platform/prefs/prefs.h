#pragma once
// The preferences store: one JSON object file, read whole when opened and
// written whole after changes.
//
//   auto prefs = platform::Prefs::open(*platform::Prefs::defaultFile());
//   prefs->setInt("player.volume", 80);       // in memory at once
//   auto v = prefs->getInt("player.volume");  // 80
//
// - A burst of changes is one write: the write starts a short delay (on
//   base::Clock) after the first change and carries every change made until then.
// - A write replaces the file atomically (temporary sibling, fsync, rename), so
//   a process killed mid-write leaves the old file or the new one, never half.
// - One store per file per process: open() answers the store already open.
// - Pending changes are written at process exit (exit() or returning from main).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/json/json.h"

namespace platform {

// The file does not decode as a JSON object (blank, invalid, a list, a scalar).
class PrefsFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file could not be read or written.
class PrefsIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kPrefsFileName = "preferences.json";

struct PrefsOptions {
  // How long after a change the write starts.
  std::int64_t coalesceMs = 100;
};

class Prefs : public std::enable_shared_from_this<Prefs> {
 public:
  // The store of that file. A missing file opens empty (it is written at the
  // first change). Throws PrefsFormatError or PrefsIoError; a failed open is not
  // remembered, so a later call (after a repair) reads the file again.
  static std::shared_ptr<Prefs> open(const std::filesystem::path& file, PrefsOptions options = {});
  // The application-support folder + "preferences.json"; nullopt without such a folder.
  // Throws platform::FolderError when the platform refuses the folder.
  static std::optional<std::filesystem::path> defaultFile();
  // Writes every open store's pending changes and forgets the stores (tests, shutdown); a worker
  // write still queued is dropped, and so is any later change to a store kept past this.
  static void closeAll();

  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;
  ~Prefs();

  const std::filesystem::path& file() const { return _file; }

  bool containsKey(std::string_view key) const;
  // In the file's order; new keys last.
  std::vector<std::string> keys() const;
  // The raw value, whatever its type.
  std::optional<base::Json> get(std::string_view key) const;

  // Typed reads answer nullopt when the key is missing or holds another type.
  std::optional<std::string> getString(std::string_view key) const;
  // Any number (an integer reads as a real).
  std::optional<double> getDouble(std::string_view key) const;
  // Whole numbers only (a real such as 3.5 is not an integer).
  std::optional<std::int64_t> getInt(std::string_view key) const;
  std::optional<bool> getBool(std::string_view key) const;
  // A list of texts only; a list holding anything else answers nullopt.
  std::optional<std::vector<std::string>> getStringList(std::string_view key) const;

  // Invalid UTF-8 in texts is replaced (U+FFFD) so the file stays valid JSON.
  void setString(std::string_view key, std::string_view value);
  // Throws std::invalid_argument for NaN and infinities, which JSON cannot hold.
  void setDouble(std::string_view key, double value);
  void setInt(std::string_view key, std::int64_t value);
  void setBool(std::string_view key, bool value);
  void setStringList(std::string_view key, const std::vector<std::string>& value);
  // True when the key was there.
  bool remove(std::string_view key);
  void clear();

  // Writes pending changes now; rethrows PrefsIoError when that write failed.
  base::Task<void> flush();
  // Writes pending changes on the calling thread (closing hooks); throws PrefsIoError.
  void flushSync();

  bool hasPendingChanges() const { return _dirty; }
  // Writes that reached the file since the store opened.
  std::uint64_t writeCount() const { return _writeCount; }

  // Replaces file with text: a temporary sibling written and flushed to disk,
  // renamed over the file, then the folder flushed. Creates the folder when
  // missing. Throws PrefsIoError.
  static void writeFileAtomically(const std::filesystem::path& file, std::string_view text);

 private:
  struct Writer;
  struct WriteJob {
    base::Event done;
    std::exception_ptr error;
  };

  Prefs(std::filesystem::path file, base::Json values, PrefsOptions options);
  void _changed();
  void _scheduleWrite();
  bool _timerArmed() const;
  void _cancelTimer();
  std::shared_ptr<WriteJob> _startWrite();
  base::Task<void> _runWrite(std::shared_ptr<WriteJob> job, std::function<bool()> work);

  std::filesystem::path _file;
  base::Json _values;
  PrefsOptions _options;
  bool _dirty = false;
  std::uint64_t _seq = 0;  // raised by every change
  std::uint64_t _writeCount = 0;
  // The coalescing timer, armed on the clock installed at the time. Tests swap
  // clocks while the store lives on, so a timer of a clock that is no longer
  // installed is forgotten rather than cancelled on it.
  base::Clock* _timerClock = nullptr;
  base::TimerId _timerId = 0;
  std::uint64_t _timerToken = 0;
  std::shared_ptr<WriteJob> _inflight;
  std::shared_ptr<Writer> _writer;
};

}  // namespace platform
