/*
 * Holds the preferences in memory and writes them out as whole, numbered snapshots. A setter
 * changes _values and calls _changed, which raises _seq and arms one timer; when it fires,
 * _startWrite dumps the values and a worker writes them through Writer. flush and flushSync do not
 * wait for the timer, and closeAll writes a last time and shuts the Writer. The values and flags
 * have no lock, so a store's methods belong on one thread; the Writer alone is shared with
 * workers.
 */
#include "platform/prefs/prefs.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include "base/async/worker.h"
#include "base/log/log.h"
#include "platform/folders/folders.h"

namespace platform {

namespace fs = std::filesystem;

// File writes of one store, shared with its worker threads. The sequence
// number keeps an older snapshot from landing after a newer one when a worker
// write and a synchronous flush race.
struct Prefs::Writer {
  // Held during the whole file write, so that checking the number, writing and recording it are
  // one step.
  std::mutex mutex;
  // Atomic because _runWrite reads it without the mutex. The first change has number 1, so 0 means
  // nothing written yet.
  std::atomic<std::uint64_t> writtenSeq = 0;
  bool closed = false;

  // False when a newer snapshot is already in the file, or the store was closed.
  bool write(const fs::path& file, const std::string& text, std::uint64_t seq) {
    std::lock_guard lock(mutex);
    // Example: a worker is queued with snapshot 3 and flushSync writes 4; the worker then finds 3
    // <= 4 and leaves the file alone. When the write below throws, the number stays, so the same
    // snapshot can be tried again.
    if (closed || seq <= writtenSeq) return false;
    writeFileAtomically(file, text);
    writtenSeq = seq;
    return true;
  }

  // The last snapshot lands now, and no worker write still queued lands after it: a closed
  // store's folder may be gone, or belong to the next one opened there.
  void close(const fs::path& file, const std::string& text, std::uint64_t seq) {
    std::lock_guard lock(mutex);
    // Set before the write, so the store counts as closed even when that write throws.
    closed = true;
    if (seq <= writtenSeq) return;
    writeFileAtomically(file, text);
    writtenSeq = seq;
  }
};

namespace {

constexpr std::string_view kTempInfix = ".tmp-";
constexpr auto kStaleTemp = std::chrono::minutes(1);

std::string errnoText(int err) { return std::string(g_strerror(err)); }

// Every open store, kept for the process; leaked on purpose so the exit hook
// never meets a destroyed map.
std::map<fs::path, std::shared_ptr<Prefs>>& stores() {
  static auto* map = new std::map<fs::path, std::shared_ptr<Prefs>>();
  return *map;
}

void flushAtExit() {
  for (auto& [file, store] : stores()) {
    // Caught for each store, so one failure does not keep the others from being written; an
    // exception leaving an exit handler would end the process.
    try {
      store->flushSync();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[prefs] write at exit failed: %s\n", e.what());
    }
  }
}

// A writer killed between creating its temporary file and renaming it leaves
// the temporary behind; old ones are swept when the store opens.
void sweepStaleTemps(const fs::path& file) {
  std::error_code ec;
  const std::string prefix = file.filename().string() + std::string(kTempInfix);
  const auto now = fs::file_time_type::clock::now();
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    // For "preferences.json" this matches names that begin with "preferences.json.tmp-".
    if (name.rfind(prefix, 0) != 0) continue;
    auto mtime = entry.last_write_time(ec);
    // A younger temporary may belong to a write still under way in another process.
    if (ec || now - mtime < kStaleTemp) continue;
    fs::remove(entry.path(), ec);
  }
}

// Only a missing file counts as empty. Every other failure throws, so that an unreadable or
// damaged file is not taken for an empty one and overwritten at the next change.
base::Json readObject(const fs::path& file) {
  gchar* raw = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(file.c_str(), &raw, &length, &error)) {
    const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
    std::string message = error->message;
    g_error_free(error);
    if (missing) return base::Json::object();
    throw PrefsIoError("cannot read " + file.string() + ": " + message);
  }
  std::string text(raw, length);
  g_free(raw);
  // The shared parser refuses nesting that would overflow the stack later.
  std::optional<base::Json> value = base::parseJson(text);
  if (!value) throw PrefsFormatError(file.string() + " is not valid JSON");
  if (!value->is_object()) throw PrefsFormatError(file.string() + " does not hold a JSON object");
  return std::move(*value);
}

std::string validUtf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

const base::Json* find(const base::Json& values, std::string_view key) {
  auto it = values.find(key);
  return it == values.end() ? nullptr : &*it;
}

}  // namespace

std::shared_ptr<Prefs> Prefs::open(const fs::path& file, PrefsOptions options) {
  // One store per file, however its path is spelled (symbolic links included).
  std::error_code ec;
  // Resolves links in the part of the path that exists, so it also works before the file is first
  // written. On an error the path is only tidied as text.
  fs::path key = fs::weakly_canonical(fs::absolute(file), ec);
  if (ec) key = fs::absolute(file).lexically_normal();
  auto& map = stores();
  // The open store comes back as it is; the options of this later call have no effect.
  if (auto it = map.find(key); it != map.end()) return it->second;
  // Reading comes first: when it throws, nothing has been swept or entered in the map.
  base::Json values = readObject(key);
  sweepStaleTemps(key);
  std::shared_ptr<Prefs> store(new Prefs(key, std::move(values), options));
  // A static initializer runs once, so the exit hook is registered a single time however many
  // stores open.
  static const bool hooked = [] {
    std::atexit(flushAtExit);
    return true;
  }();
  (void)hooked;
  map.emplace(key, store);
  return store;
}

std::optional<fs::path> Prefs::defaultFile() {
  auto support = folders().support();
  if (!support) return std::nullopt;
  return *support / std::string(kPrefsFileName);
}

void Prefs::closeAll() {
  for (auto& [file, store] : stores()) {
    store->_cancelTimer();
    try {
      // Called for unchanged stores too, since it also shuts the writer; the sequence number
      // decides whether anything is written.
      store->_writer->close(store->_file, store->_values.dump(-1, ' ', false, base::Json::error_handler_t::replace),
                            store->_seq);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[prefs] write at close failed: %s\n", e.what());
    }
    // Cleared even after a failed write, so the destructor does not try again.
    store->_dirty = false;
  }
  stores().clear();
}

Prefs::Prefs(fs::path file, base::Json values, PrefsOptions options)
    : _file(std::move(file)), _values(std::move(values)), _options(options), _writer(std::make_shared<Writer>()) {}

// The map holds a reference to every open store until closeAll, so this normally runs with the
// writer already closed, and a change made after closing is dropped by flushSync. Errors are only
// logged, as a destructor must not throw.
Prefs::~Prefs() {
  _cancelTimer();
  if (!_dirty) return;
  try {
    flushSync();
  } catch (const std::exception& e) {
    base::debugLog("prefs", std::string("write failed: ") + e.what());
  }
}

bool Prefs::containsKey(std::string_view key) const { return find(_values, key) != nullptr; }

std::vector<std::string> Prefs::keys() const {
  std::vector<std::string> out;
  out.reserve(_values.size());
  for (auto it = _values.begin(); it != _values.end(); ++it) out.push_back(it.key());
  return out;
}

std::optional<base::Json> Prefs::get(std::string_view key) const {
  if (const base::Json* v = find(_values, key)) return *v;
  return std::nullopt;
}

std::optional<std::string> Prefs::getString(std::string_view key) const {
  const base::Json* v = find(_values, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<double> Prefs::getDouble(std::string_view key) const {
  const base::Json* v = find(_values, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<std::int64_t> Prefs::getInt(std::string_view key) const {
  const base::Json* v = find(_values, key);
  if (!v) return std::nullopt;
  // The JSON library keeps parsed non-negative integers as unsigned. One above INT64_MAX, such as
  // 9223372036854775808, answers nullopt where a plain cast would turn it negative.
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

std::optional<bool> Prefs::getBool(std::string_view key) const {
  const base::Json* v = find(_values, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::vector<std::string>> Prefs::getStringList(std::string_view key) const {
  const base::Json* v = find(_values, key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    // One item of another type rejects the whole list; no shortened list is returned.
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Values are not compared with the old ones: setting an equal value still counts as a change and
// leads to a write. The other setters do the same.
void Prefs::setString(std::string_view key, std::string_view value) {
  _values[validUtf8(key)] = validUtf8(value);
  _changed();
}

void Prefs::setDouble(std::string_view key, double value) {
  // Checked before _values is touched, so the old value survives the throw.
  if (!std::isfinite(value)) throw std::invalid_argument("preference " + std::string(key) + " is not a finite number");
  _values[validUtf8(key)] = value;
  _changed();
}

void Prefs::setInt(std::string_view key, std::int64_t value) {
  _values[validUtf8(key)] = value;
  _changed();
}

void Prefs::setBool(std::string_view key, bool value) {
  _values[validUtf8(key)] = value;
  _changed();
}

void Prefs::setStringList(std::string_view key, const std::vector<std::string>& value) {
  base::Json list = base::Json::array();
  for (const auto& item : value) list.push_back(validUtf8(item));
  _values[validUtf8(key)] = std::move(list);
  _changed();
}

bool Prefs::remove(std::string_view key) {
  auto it = _values.find(key);
  if (it == _values.end()) return false;
  _values.erase(it);
  _changed();
  return true;
}

void Prefs::clear() {
  if (_values.empty()) return;
  _values = base::Json::object();
  _changed();
}

// Every change must pass through here. Without a higher _seq the Writer would take the new text
// for one already written and refuse it.
void Prefs::_changed() {
  _dirty = true;
  ++_seq;
  _scheduleWrite();
}

// Compares addresses only, so a clock that has been swapped out is never called.
bool Prefs::_timerArmed() const { return _timerClock && _timerClock == &base::clock(); }

void Prefs::_cancelTimer() {
  if (_timerArmed()) _timerClock->cancel(_timerId);
  _timerClock = nullptr;
  // Stops a callback that could not be cancelled: armed with token 4, it finds 5 and returns.
  ++_timerToken;
}

void Prefs::_scheduleWrite() {
  // An armed timer is not restarted, so the delay runs from the first change: with 100 ms, changes
  // at 0, 40 and 90 share the write at 100. During a write nothing is armed, because _runWrite
  // schedules the next one when it ends.
  if (_timerArmed() || _inflight) return;
  _cancelTimer();
  // Weak, so that a waiting timer does not keep the store alive.
  std::weak_ptr<Prefs> weak = weak_from_this();
  const std::uint64_t token = _timerToken;
  _timerClock = &base::clock();
  _timerId = _timerClock->schedule(_options.coalesceMs, [weak, token] {
    auto self = weak.lock();
    if (!self || self->_timerToken != token) return;
    // The timer has fired, so it must no longer count as armed; _startWrite would otherwise cancel
    // it.
    self->_timerClock = nullptr;
    if (self->_dirty && !self->_inflight) self->_startWrite();
  });
}

// Callers make sure that no write is in flight. The dump is taken here, before the worker starts,
// so later changes cannot alter it; they set _dirty again and go into the next write.
std::shared_ptr<Prefs::WriteJob> Prefs::_startWrite() {
  _cancelTimer();
  auto job = std::make_shared<WriteJob>();
  _inflight = job;
  _dirty = false;
  // The work is built here, outside the coroutine: captures made inside a
  // coroutine from its own parameters are not safe with every compiler.
  std::function<bool()> work = [writer = _writer, file = _file,
                                text = _values.dump(-1, ' ', false, base::Json::error_handler_t::replace),
                                seq = _seq] { return writer->write(file, text, seq); };
  _runWrite(job, std::move(work)).detach();
  return job;
}

base::Task<void> Prefs::_runWrite(std::shared_ptr<WriteJob> job, std::function<bool()> work) {
  auto self = shared_from_this();  // the store outlives its write
  try {
    bool wrote = co_await base::onWorker(std::move(work));
    if (wrote) ++_writeCount;
  } catch (const std::exception& e) {
    job->error = std::current_exception();
    base::debugLog("prefs", std::string("write failed: ") + e.what());
    // What failed to reach the file is still pending; the next change tries again.
    if (_seq > _writer->writtenSeq) _dirty = true;
  }
  // Must come before _scheduleWrite, which does nothing while a write is in flight. The event is
  // set last, so flush wakes to settled flags.
  _inflight.reset();
  // After a failure nothing is scheduled, which avoids a retry every delay period on, say, a full
  // disk.
  if (_dirty && !job->error) _scheduleWrite();
  job->done.set();
}

// Loops because changes can arrive while it waits. An error of a write already in flight is not
// rethrown: that failure leaves the changes pending, so the loop writes them itself and reports
// the error of its own attempt.
base::Task<void> Prefs::flush() {
  auto self = shared_from_this();
  while (true) {
    if (auto job = _inflight) {
      co_await job->done.wait();
      continue;
    }
    if (!_dirty) co_return;
    auto job = _startWrite();
    co_await job->done.wait();
    if (job->error) std::rethrow_exception(job->error);
  }
}

// Leaves the timer alone (this also runs at exit, when clocks may be gone);
// a timer that finds nothing pending does nothing.
void Prefs::flushSync() {
  if (!_dirty) return;
  const std::uint64_t seq = _seq;
  // Waits on the Writer's mutex if a worker is in the middle of a write. A throw leaves _dirty
  // set, so the changes stay pending.
  if (_writer->write(_file, _values.dump(-1, ' ', false, base::Json::error_handler_t::replace), seq)) ++_writeCount;
  if (_seq == seq) _dirty = false;
}

// The order matters: the temporary sits in the same folder because a rename is atomic only within
// one file system, and its data is flushed before the rename so the name never points at unwritten
// content.
void Prefs::writeFileAtomically(const fs::path& file, std::string_view text) {
  const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw PrefsIoError("cannot create " + dir.string() + ": " + ec.message());

  std::string temp = file.string() + std::string(kTempInfix) + "XXXXXX";
  // Fills in the XXXXXX in place, so temp then holds the real name. Mode 0600 limits access to the
  // owner and passes to the final file with the rename.
  int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) throw PrefsIoError("cannot create a file beside " + file.string() + ": " + errnoText(errno));

  // Takes the error code as an argument because close and g_unlink may change errno. It always
  // throws, so no caller continues after it.
  auto fail = [&](const std::string& what, int err) {
    close(fd);
    g_unlink(temp.c_str());
    throw PrefsIoError(what + " " + file.string() + ": " + errnoText(err));
  };
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // May accept fewer bytes than offered: if 4096 of 10000 are taken, the next round offers the
    // remaining 5904. An interrupted call is simply repeated.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (fsync(fd) != 0) fail("cannot flush", errno);
  // Does not use fail here, which would close the descriptor a second time.
  if (close(fd) != 0) {
    int err = errno;
    g_unlink(temp.c_str());
    throw PrefsIoError("cannot close " + file.string() + ": " + errnoText(err));
  }
  if (g_rename(temp.c_str(), file.c_str()) != 0) {
    int err = errno;
    g_unlink(temp.c_str());
    throw PrefsIoError("cannot replace " + file.string() + ": " + errnoText(err));
  }
  // The rename itself reaches the disk only when the folder is flushed.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures are ignored from here on, since the new file is already in place.
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

}  // namespace platform
