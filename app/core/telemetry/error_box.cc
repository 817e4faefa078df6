/*
 * Turns errors into JSON reports, holds them in a bounded queue, mirrors that queue in a spool
 * file and uploads it in batches. A recorded error is noted, moved to the loop thread if needed,
 * built into a report by capture() and then handed to the spool writer and the flush timer. After
 * init() the last run's spool is read before the install id is looked up, and an upload waits for
 * that id. The queue has no lock and belongs to the loop thread. Tasks carry the generation they
 * started in, so those left over from before a reset leave the new state alone.
 */
#include "core/telemetry/error_box.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <ctime>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "base/async/chain.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/task_local.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/storage/app_storage.h"
#include "core/storage/prefs_repair.h"
#include "core/telemetry/api_failure_report.h"
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/trail.h"
#include "core/version.h"
#include "platform/prefs/prefs.h"
#include "ui/channels/method_channel.h"
#include "ui/view_error.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSurface = "linux";
constexpr std::size_t kMessageChars = 2000;
constexpr std::size_t kStackChars = 8000;
// What an id adds once it replaces null: 32 hex digits and two quotes make 34 characters, against
// the 4 of null.
constexpr std::size_t kNullIdWeight = 30;

// The text is the serialised envelope and has to be dumped again whenever the envelope changes.
struct Report {
  base::Json envelope;
  std::string text;
  std::size_t weight = 0;
};
using ReportRef = std::shared_ptr<Report>;

// The extra 1 stands for the comma between reports in the spool. A text of 500 bytes with a null
// id weighs 531.
std::size_t weigh(const Report& r) {
  std::size_t w = r.text.size() + 1;
  const base::Json* id = base::member(r.envelope, "install_id");
  if (!id || id->is_null()) w += kNullIdWeight;
  return w;
}

ReportRef makeReport(base::Json envelope) {
  auto r = std::make_shared<Report>();
  r->envelope = std::move(envelope);
  r->text = base::dumpJson(r->envelope);
  r->weight = weigh(*r);
  return r;
}

// Apart from the generation, resetForTest replaces all of this with fresh values.
struct State {
  bool initialised = false;
  base::UncaughtHandler previousHandler;
  ui::ViewErrorHandler previousViewHandler;
  std::optional<std::string> installId;
  // Shared by the callers waiting for the id, so that one lookup serves them all.
  std::shared_ptr<base::Event> idLookup;
  std::deque<ReportRef> pending;
  base::Timer flushTimer;
  // When the active timer fires; meaningful only while flushTimer is active.
  std::int64_t flushDue = 0;
  // The earliest time at which a scheduled flush may fire. raiseFloor moves it later and a
  // successful batch clears it.
  std::optional<std::int64_t> floor;
  bool uploading = false;
  // True while a write is queued that has not yet taken its copy of the queue.
  bool spoolQueued = false;
  std::optional<std::int64_t> lastSpoolStart;
  std::unique_ptr<base::Chain> spoolWork = std::make_unique<base::Chain>();
  // Set once the last run's spool is read: no spool is written before, or it would replace
  // the reports still unread in it.
  std::shared_ptr<base::Event> spoolRead = std::make_shared<base::Event>();
  // Remembered by spoolDir so that flushToDiskNow needs no folder lookup of its own.
  std::optional<fs::path> supportPath;
  bool clipboardSeen = false;
  std::uint64_t generation = 0;  // raised by resetForTest, so old tasks stop
};

State& s() {
  static State state;
  return state;
}

// Guards the list of records, which note() extends on whatever thread the error was raised.
std::mutex gRecordedMutex;
std::vector<ErrorBox::Record>& recordedList() {
  static std::vector<ErrorBox::Record> list;
  return list;
}

// Set inside the error box's own upload: faults raised there are not captured.
base::TaskLocal<bool>& uploadMarker() {
  static base::TaskLocal<bool> marker;
  return marker;
}

void log(std::string_view line) { base::debugLog("errorbox", line); }

std::string isoTime(std::int64_t wallMs) {
  std::time_t secs = static_cast<std::time_t>(wallMs / 1000);
  int ms = int(wallMs % 1000);
  // Division rounds toward zero, so times before 1970 need a borrow: -1 gives 0 s and -1 ms, which
  // becomes -1 s and 999 ms.
  if (ms < 0) {
    ms += 1000;
    --secs;
  }
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

const std::string& osText() {
  static const std::string text = [] {
    std::string out;
    if (gchar* pretty = g_get_os_info(G_OS_INFO_KEY_PRETTY_NAME)) {
      out = pretty;
      g_free(pretty);
    }
    struct utsname u {};
    if (uname(&u) == 0) {
      std::string kernel = std::string(u.sysname) + " " + u.release;
      out = out.empty() ? kernel : out + " (" + kernel + ")";
    }
    return out.empty() ? std::string("linux") : out;
  }();
  return text;
}

// Splits at the last plus sign: "1.2.0+45" has the name "1.2.0" and, in buildNumber, the build 45.
std::string versionName(const std::string& v) {
  auto plus = v.rfind('+');
  return plus == std::string::npos ? v : v.substr(0, plus);
}

std::int64_t buildNumber(const std::string& v) {
  auto plus = v.rfind('+');
  if (plus == std::string::npos) return 0;
  const std::string rest = v.substr(plus + 1);
  if (rest.empty()) return 0;
  char* end = nullptr;
  long long n = std::strtoll(rest.c_str(), &end, 10);
  // The rest must be a number to its end, so "45a" gives 0, as a missing build does.
  return *end == '\0' ? n : 0;
}

// Gives 32 lower-case hex digits. It throws when the system source fails, and lookUpInstallId then
// chooses another way.
std::string mintId() {
  unsigned char b[16];
  if (getrandom(b, sizeof b, 0) != ssize_t(sizeof b)) throw std::runtime_error("no secure random source");
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : b) {
    out += kHex[c >> 4];
    out += kHex[c & 0x0f];
  }
  return out;
}

// The queue bounds: at most 200 reports, then the newest whose weights add up
// to at most 262,144 (the newest always stays).
void cap() {
  auto& q = s().pending;
  while (q.size() > ErrorBox::kMaxReports) q.pop_front();
  std::size_t total = 0;
  std::size_t keep = 0;
  for (auto it = q.rbegin(); it != q.rend(); ++it) {
    // Walks from the newest and stops at the first report that does not fit, so the kept ones are
    // contiguous. With weights 100,000, 200,000 and 50,000, oldest first, the last two make
    // 250,000 and stay; the first would make 350,000 and goes.
    if (keep > 0 && total + (*it)->weight > ErrorBox::kMaxWeight) break;
    total += (*it)->weight;
    ++keep;
  }
  while (q.size() > keep) q.pop_front();
}

// Joins the texts already serialised, so the envelopes are not dumped again. loadSpool expects
// this same "events" array.
std::string spoolText() {
  std::string text = "{\"events\":[";
  bool first = true;
  for (const auto& r : s().pending) {
    if (!first) text += ',';
    text += r->text;
    first = false;
  }
  return text + "]}";
}

// Writes text completely to the sibling, flushes it to disk and moves it over file.
void writeThrough(const fs::path& file, const fs::path& sibling, const std::string& text) {
  // Truncation discards what an interrupted write may have left in the sibling, and the mode lets
  // only the owner read it.
  int fd = ::open(sibling.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + sibling.string() + ": " + g_strerror(errno));
  std::size_t off = 0;
  while (off < text.size()) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may change errno.
      int err = errno;
      ::close(fd);
      throw std::runtime_error("cannot write " + sibling.string() + ": " + g_strerror(err));
    }
    // A write may take only part of the text; the loop goes on from where it stopped.
    off += std::size_t(n);
  }
  ::fsync(fd);
  ::close(fd);
  // Reached only when the whole text is written, so a failed write leaves the previous file in
  // place, and a reader finds either the old content or the new.
  fs::rename(sibling, file);
}

// With create false, a missing folder simply means that there is no spool. Failures are logged and
// answered with none.
std::optional<fs::path> spoolDir(bool create) {
  try {
    auto support = AppStorage::support();
    if (!support) return std::nullopt;
    s().supportPath = *support;
    fs::path dir = *support / "error_box";
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return dir;
    if (!create) return std::nullopt;
    return AppStorage::ensureSync(dir);
  } catch (const std::exception& e) {
    log(std::string("no spool directory: ") + e.what());
    return std::nullopt;
  }
}

void scheduleFlush();
void flushNow();

// Moves the floor only later, so a short delay cannot undo a longer one.
void raiseFloor(std::int64_t ms) {
  const std::int64_t at = base::clock().nowMs() + ms;
  if (!s().floor || *s().floor < at) s().floor = at;
}

// The floor is raised first because scheduleFlush reads it.
void backOff() {
  raiseFloor(ErrorBox::kBackOffMs);
  scheduleFlush();
}

// Waits for the old spool to be read and for the spacing since the last write, then saves the
// queue as it stands at that moment. Reports that arrive during the waits are therefore included.
base::Task<void> writeSpool(std::uint64_t generation) {
  if (auto read = s().spoolRead; s().initialised && !read->isSet()) {
    co_await read->wait();
    if (generation != s().generation) co_return;
  }
  if (s().lastSpoolStart) {
    const std::int64_t wait = ErrorBox::kSpoolEveryMs - (base::clock().nowMs() - *s().lastSpoolStart);
    if (wait > 0) co_await base::delay(wait);
  }
  if (generation != s().generation) co_return;
  // Cleared just before the queue is copied: a report arriving after the copy can queue another
  // write, and none falls between two writes.
  s().spoolQueued = false;
  s().lastSpoolStart = base::clock().nowMs();
  if (!s().initialised) co_return;
  try {
    auto dir = spoolDir(true);
    if (!dir) co_return;
    const fs::path file = *dir / "spool.json";
    const bool any = !s().pending.empty();
    // The text is built here on the loop thread. The worker receives its own copy and does not
    // touch the queue.
    std::string text = any ? spoolText() : std::string();
    auto work = base::onWorker([file, any, text = std::move(text)] {
      if (any) {
        writeThrough(file, fs::path(file.string() + ".tmp"), text);
      } else {
        // An empty queue removes the file, so reports already sent are not loaded again at the
        // next start.
        std::error_code ec;
        fs::remove(file, ec);
      }
    });
    co_await work;
  } catch (const std::exception& e) {
    s().spoolQueued = false;
    log(std::string("spool not written: ") + e.what());
  }
}

// Folds many changes into one queued write, which is enough because writeSpool takes the whole
// queue when it runs.
void persist() {
  if (s().spoolQueued) return;
  s().spoolQueued = true;
  const std::uint64_t generation = s().generation;
  base::spawn(s().spoolWork->run([generation]() { return writeSpool(generation); }));
}

// Brings the severity of a loaded report to a number: " Warning " becomes 13, a fraction is cut to
// its whole part, and a missing or unknown word becomes 17.
base::Json numericSeverity(base::Json envelope) {
  const base::Json* sev = base::member(envelope, "severity");
  int severity = 17;
  if (sev && sev->is_number_integer()) {
    severity = sev->get<int>();
  } else if (sev && sev->is_number()) {
    severity = int(sev->get<double>());
  } else {
    std::string word;
    if (sev && sev->is_string()) {
      word = sev->get<std::string>();
    } else if (sev && !sev->is_null()) {
      word = base::dumpJson(*sev);
    }
    g_strstrip(word.data());
    // g_strstrip shortens the text by placing a terminator but leaves the string's length as it
    // was; assigning from c_str() cuts it there.
    word = word.c_str();
    for (char& c : word) c = char(g_ascii_tolower(c));
    if (word == "fatal") {
      severity = 21;
    } else if (word == "error") {
      severity = 17;
    } else if (word == "warning") {
      severity = 13;
    }
  }
  envelope["severity"] = severity;
  return envelope;
}

// Reads the file on a worker and merges it into the queue on the loop thread. Any failure is
// logged and ends the load, and the caller carries on.
base::Task<void> loadSpool(std::uint64_t generation) {
  try {
    auto dir = spoolDir(false);
    if (!dir) co_return;
    const fs::path file = *dir / "spool.json";
    auto reading = base::onWorker([file]() -> std::optional<std::string> {
      std::error_code ec;
      if (!fs::exists(file, ec)) return std::nullopt;
      std::ifstream in(file, std::ios::binary);
      if (!in) throw std::runtime_error("cannot open " + file.string());
      std::stringstream ss;
      ss << in.rdbuf();
      return ss.str();
    });
    std::optional<std::string> text = co_await reading;
    if (generation != s().generation || !text) co_return;
    base::Json root = base::parseJsonOrThrow(*text);
    const base::Json* events = base::member(root, "events");
    if (!events || !events->is_array()) co_return;
    std::deque<ReportRef> loaded;
    for (const auto& e : *events) {
      if (e.is_object()) loaded.push_back(makeReport(numericSeverity(e)));
    }
    // Reports captured during the read go behind the loaded ones. This keeps the queue oldest
    // first, the order in which cap() drops.
    for (auto& r : s().pending) loaded.push_back(std::move(r));
    s().pending = std::move(loaded);
    cap();
    if (!s().pending.empty()) {
      // Holds back the first upload after a start that found or gathered reports, even when a full
      // batch is waiting.
      raiseFloor(ErrorBox::kLoadedSpoolFloorMs);
      scheduleFlush();
    }
  } catch (const std::exception& e) {
    log(std::string("spool not readable: ") + e.what());
  }
}

base::Task<void> loadSpoolThenLookUpId(std::uint64_t generation) {
  // Takes its own reference, since a reset gives the state a new event while writers may still
  // wait on this one.
  auto read = s().spoolRead;
  auto loading = loadSpool(generation);
  co_await loading;
  // Set before the generation check, so that writers of an earlier generation wake, see that they
  // are stale and end.
  read->set();
  if (generation != s().generation) co_return;
  auto id = ErrorBox::installId();
  co_await id;
}

// Prepares a new id first and then prefers a stored one. If the store fails, the prepared id still
// serves this run.
base::Task<void> lookUpInstallId(std::shared_ptr<base::Event> done, std::uint64_t generation) {
  std::string id;
  try {
    id = mintId();
  } catch (...) {
    // Without a secure source the id is still random enough to tell installs apart.
    gchar* uuid = g_uuid_string_random();
    // Drops the dashes, so the id has 32 hex digits like one from mintId.
    for (const char* p = uuid; *p; ++p) {
      if (*p != '-') id += *p;
    }
    g_free(uuid);
  }
  try {
    // Repair has to finish before the store is opened, or the id could be looked for in a damaged
    // file.
    auto repair = PrefsRepair::run();
    co_await repair;
    auto prefs = AppStorage::prefs();
    if (!prefs) throw std::runtime_error("no preferences store");
    auto stored = prefs->getString(ErrorBox::kInstallKey);
    if (stored && !stored->empty()) {
      id = *stored;
    } else {
      prefs->setString(ErrorBox::kInstallKey, id);
    }
  } catch (const std::exception& e) {
    log(std::string("install id not persisted: ") + e.what());
  }
  // Stored before the event is set, because waiters read it as soon as they wake. The event is
  // also set for a stale generation, so that nobody waits for ever.
  if (generation == s().generation) s().installId = id;
  done->set();
}

// Sends batch after batch until the queue is empty or a post fails. A failed batch is still in the
// queue and is tried again after the back-off.
base::Task<void> drain(std::uint64_t generation) {
  auto lookup = ErrorBox::installId();
  const std::string id = co_await lookup;
  while (generation == s().generation && s().initialised && !s().pending.empty()) {
    // The batch holds shared references, so its reports survive if cap() drops them from the queue
    // during the post.
    std::vector<ReportRef> batch(s().pending.begin(),
                                 s().pending.begin() + std::ptrdiff_t(std::min(ErrorBox::kBatch, s().pending.size())));
    base::Json events = base::Json::array();
    for (auto& r : batch) {
      const base::Json* have = base::member(r->envelope, "install_id");
      // Reports captured before the id was known carry null, and loaded ones may carry another id.
      // Both get the current one, and the text is dumped again to match.
      if (!have || !have->is_string() || have->get<std::string>() != id) {
        r->envelope["install_id"] = id;
        r->text = base::dumpJson(r->envelope);
      }
      events.push_back(r->envelope);
    }
    base::Json body = base::Json::object();
    body["sent_at"] = isoTime(base::clock().wallMs());
    body["events"] = std::move(events);
    platform::Headers headers;
    if (const base::Json* first = base::member(batch.front()->envelope, "install_id"); first && first->is_string()) {
      headers.emplace_back("X-BL-Install", first->get<std::string>());
    }
    try {
      auto post = api().postJsonQuiet(ErrorBox::kIngestPath, std::move(body), std::move(headers));
      co_await post;
    } catch (const std::exception& e) {
      log(std::string("batch held back: ") + e.what());
      if (generation == s().generation) backOff();
      co_return;
    }
    if (generation != s().generation) co_return;
    std::set<const Report*> sent;
    for (auto& r : batch) sent.insert(r.get());
    // Removes by identity and not by position, because the queue may have gained or lost reports
    // while the post was under way.
    std::erase_if(s().pending, [&](const ReportRef& r) { return sent.count(r.get()) > 0; });
    // A success lifts any back-off, and the loop goes on at once, even with less than a full
    // batch.
    s().floor.reset();
    persist();
  }
}

base::Task<void> upload(std::uint64_t generation) {
  // Makes capture() ignore faults raised in this task; otherwise a failing upload would keep
  // adding reports about itself.
  uploadMarker().set(true);
  try {
    auto run = drain(generation);
    co_await run;
  } catch (const std::exception& e) {
    log(std::string("send failed: ") + e.what());
    if (generation == s().generation) backOff();
  }
  if (generation != s().generation) co_return;
  // Cleared before scheduling, because flushNow refuses to start while it is set. Reports that
  // came in during the upload get their timer here.
  s().uploading = false;
  if (!s().pending.empty()) scheduleFlush();
}

// Starts at most one upload at a time. A call during an upload does nothing more, since upload()
// schedules again when it ends.
void flushNow() {
  s().flushTimer.cancel();
  if (!s().initialised || s().uploading || s().pending.empty()) return;
  s().uploading = true;
  base::spawn(upload(s().generation));
}

// A full batch is due now and a smaller one after the flush delay, but neither before the floor.
void scheduleFlush() {
  if (!s().initialised || s().pending.empty()) return;
  const std::int64_t now = base::clock().nowMs();
  std::int64_t due = s().pending.size() >= ErrorBox::kBatch ? now : now + ErrorBox::kFlushDelayMs;
  if (s().floor && *s().floor > due) due = *s().floor;
  if (s().flushTimer.active()) {
    // Keeps the active timer if it fires early enough but not before the floor. With a due time
    // and floor of 5,000, a timer set for 3,000 is replaced.
    if (s().flushDue <= due && (!s().floor || s().flushDue >= *s().floor)) return;
    s().flushTimer.cancel();
  }
  s().flushDue = due;
  s().flushTimer = base::Timer::once(std::max<std::int64_t>(0, due - now), [] { flushNow(); });
}

// Matches the statuses 400 to 499 except 401: 404 is expected, while 401 and 500 are worth a
// report.
bool expectedRefusal(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.status() && *e.status() >= 400 && *e.status() <= 499 && *e.status() != 401;
  } catch (...) {
    return false;
  }
}

bool clipboardPasteFault(const std::exception_ptr& error, const std::string& context) {
  if (context.find("pasting text") == std::string::npos) return false;
  try {
    std::rethrow_exception(error);
  } catch (const ui::MethodError& e) {
    return e.code() == "Clipboard error";
  } catch (...) {
    return false;
  }
}

// Builds the envelope on the loop thread. Before init() it returns at once, so an early error
// appears among the recorded ones but is not queued.
void capture(std::string error, std::string context, ErrorRecordOptions options, std::exception_ptr object) {
  try {
    if (!s().initialised) return;
    if (uploadMarker().get().value_or(false)) return;
    std::optional<base::Json> fields = options.fields;
    // Fields given by the caller win; otherwise the facts attached to a failed request are used.
    if (!fields && object) {
      if (auto facts = ApiFailureReport::factsOf(object)) fields = facts->reportFields();
    }
    // A report about the past leaves out the trail, which describes the present run.
    const bool past = options.pastAppVersion || options.pastAtMs;
    base::Json env = base::Json::object();
    if (fields && fields->is_object()) {
      static const std::set<std::string> kTaken = {"request_id", "http_method", "route",  "http_status",
                                                   "failure",    "culprit",     "hang_ms"};
      for (const auto& [key, value] : fields->items()) {
        // Only the listed keys pass, and null values are left out, so a caller's fields cannot set
        // others such as "install_id".
        if (kTaken.count(key) && !value.is_null()) env[key] = value;
      }
    }
    if (!past) {
      base::Json trail = Trail::snapshot();
      if (!trail.empty()) env["trail"] = std::move(trail);
    }
    // Null until the lookup is done; drain() fills it in before sending.
    env["install_id"] = s().installId ? base::Json(*s().installId) : base::Json();
    std::optional<std::string> user;
    // A failing user lookup costs the report its user id and nothing else.
    try {
      user = ErrorBox::userId();
    } catch (...) {
    }
    env["user_id"] = user && !user->empty() ? base::Json(*user) : base::Json();
    env["surface"] = kSurface;
    env["platform"] = "linux";
    env["os"] = osText();
    const std::string version = options.pastAppVersion.value_or(kAppVersion);
    env["app_version"] = versionName(version);
    env["build"] = buildNumber(version);
    env["severity"] = options.severity;
    // Messages and stacks are scrubbed of addresses and tokens before they leave the process.
    const std::string message = context.empty() ? error : context + ": " + error;
    // The limit applies to the scrubbed text: 2,000 characters here and 8,000 for the stack.
    env["message"] = ErrorBox::clip(QoeFault::scrub(message), kMessageChars);
    env["stack"] = options.stackTrace ? base::Json(ErrorBox::clip(QoeFault::scrub(*options.stackTrace), kStackChars))
                                      : base::Json();
    env["at"] = isoTime(options.pastAtMs.value_or(base::clock().wallMs()));
    s().pending.push_back(makeReport(std::move(env)));
    // Bounded before it is written, so the spool is held to the same limits as the queue.
    cap();
    persist();
    scheduleFlush();
  } catch (...) {
  }
}

void note(const std::string& error, const std::string& context, int severity) {
  std::lock_guard lock(gRecordedMutex);
  recordedList().push_back({error, context, severity});
}

void captureAnywhere(std::string error, std::string context, ErrorRecordOptions options, std::exception_ptr object) {
  // Noted before the thread hop, so a test sees the record at once, whichever thread raised it.
  note(error, context, options.severity);
  if (base::onLoopThread()) {
    capture(std::move(error), std::move(context), std::move(options), std::move(object));
    return;
  }
  base::postToLoop([error = std::move(error), context = std::move(context), options = std::move(options),
                    object = std::move(object)]() mutable {
    capture(std::move(error), std::move(context), std::move(options), std::move(object));
  });
}

}  // namespace

std::string ErrorBox::errorText(std::exception_ptr error) {
  if (!error) return "null";
  return bl::errorText(error);
}

std::string ErrorBox::clip(std::string_view text, std::size_t limit) {
  // The text is made valid UTF-8 first, because the length and offset functions below rely on
  // that.
  gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
  std::string out(valid);
  g_free(valid);
  if (std::size_t(g_utf8_strlen(out.c_str(), -1)) <= limit) return out;
  // Cuts between characters, not bytes. A limit of 3 turns "abcd" into "abc" and an ellipsis, so a
  // clipped text is one character longer than the limit.
  const char* end = g_utf8_offset_to_pointer(out.c_str(), glong(limit));
  return out.substr(0, std::size_t(end - out.c_str())) + "\u2026";
}

// A second call does nothing, which keeps the stored previous handlers from being replaced by the
// error box's own.
void ErrorBox::init() {
  if (s().initialised) return;
  s().initialised = true;
  s().previousViewHandler = ui::setViewErrorHandler([](const ui::ViewError& e) {
    ErrorBox::onViewError({e.error, e.stackTrace, e.context, e.silent});
  });
  s().previousHandler = base::setUncaughtHandler([](std::exception_ptr error) { ErrorBox::onUncaught(error); });
  // The last run's spool is read first, and only then is the install id looked
  // up: its preferences repair may record a report, which must join the loaded
  // ones instead of being written to the spool and read back.
  base::spawn(loadSpoolThenLookUpId(s().generation));
}

// Failures while recording are swallowed, so a caller in an error path cannot be hit by a second
// one.
void ErrorBox::record(std::string_view error, std::string_view context, RecordOptions options) {
  try {
    captureAnywhere(std::string(error), std::string(context), std::move(options), nullptr);
  } catch (...) {
  }
}

void ErrorBox::recordError(std::exception_ptr error, std::string_view context, RecordOptions options) {
  try {
    captureAnywhere(errorText(error), std::string(context), std::move(options), error);
  } catch (...) {
  }
}

// Errors dropped by the filters do not reach the previous handler either. The others are passed on
// to it after recording.
void ErrorBox::onViewError(const ViewError& d) {
  try {
    if (expectedRefusal(d.error)) {
      log("dropped a client refusal: " + errorText(d.error));
      return;
    }
    if (ApiFailureReport::wasReported(d.error)) {
      log("dropped a reported API failure: " + errorText(d.error));
      return;
    }
    const std::string context = d.context.value_or("");
    if (clipboardPasteFault(d.error, context)) {
      if (s().clipboardSeen) {
        log("dropped a repeat clipboard paste fault: " + errorText(d.error));
        return;
      }
      // Set on the first paste fault, so later ones are dropped for the rest of the run.
      s().clipboardSeen = true;
    }
    // A silent error is not recorded, but the previous handler still receives it.
    if (!d.silent) recordError(d.error, context, {.severity = 17, .stackTrace = d.stackTrace});
    if (s().previousViewHandler) s().previousViewHandler({d.error, d.stackTrace, d.context, d.silent});
  } catch (...) {
  }
}

// Answers true for errors dropped here and false for recorded ones, also when recording itself
// fails.
bool ErrorBox::onUncaught(std::exception_ptr error) {
  try {
    if (expectedRefusal(error)) {
      log("dropped a client refusal: " + errorText(error));
      return true;
    }
    if (ApiFailureReport::wasReported(error)) {
      log("dropped a reported API failure: " + errorText(error));
      return true;
    }
    recordError(error, {}, {.severity = 21});
    base::debugLog("async", "uncaught: " + errorText(error));
  } catch (...) {
  }
  return false;
}

void ErrorBox::flushToDiskNow() {
  // The path is known only after spoolDir has run; until then this does nothing.
  if (!s().initialised || !s().supportPath) return;
  try {
    const fs::path dir = *s().supportPath / "error_box";
    const fs::path file = dir / "spool.json";
    if (s().pending.empty()) {
      std::error_code ec;
      fs::remove(file, ec);
      return;
    }
    if (!AppStorage::ensureSync(dir)) return;
    // Writes on the calling thread, outside the spool chain. The sibling has its own suffix
    // because a worker may be writing ".tmp" at the same time.
    writeThrough(file, fs::path(file.string() + ".now"), spoolText());
  } catch (const std::exception& e) {
    log(std::string("spool not written now: ") + e.what());
  }
}

// The first caller starts the lookup and later ones wait on the same event. If a reset came in
// between, the answer can be empty.
base::Task<std::string> ErrorBox::installId() {
  if (s().installId) co_return *s().installId;
  auto lookup = s().idLookup;
  if (!lookup) {
    // Stored before the task is spawned, so a call made while the lookup runs joins it.
    lookup = s().idLookup = std::make_shared<base::Event>();
    base::spawn(lookUpInstallId(lookup, s().generation));
  }
  co_await lookup->wait();
  co_return s().installId.value_or(std::string());
}

std::optional<fs::path> ErrorBox::spoolDirectoryPath() {
  try {
    return spoolDir(true);
  } catch (...) {
    return std::nullopt;
  }
}

const std::vector<ErrorBox::Record>& ErrorBox::recorded() { return recordedList(); }

void ErrorBox::clearRecorded() {
  std::lock_guard lock(gRecordedMutex);
  recordedList().clear();
}

std::vector<base::Json> ErrorBox::pending() {
  std::vector<base::Json> out;
  for (const auto& r : s().pending) out.push_back(r->envelope);
  return out;
}

bool ErrorBox::uploading() { return s().uploading; }

bool ErrorBox::spooling() { return s().spoolWork->busy(); }

void ErrorBox::resetForTest() {
  // Read before the state is replaced and put back afterwards; a fresh State would start again at
  // 0 and could match an old task.
  const std::uint64_t generation = s().generation + 1;
  s().flushTimer.cancel();
  // The handler from before init (a test program's strict one) comes back.
  if (s().initialised) base::setUncaughtHandler(std::move(s().previousHandler));
  if (s().initialised) ui::setViewErrorHandler(std::move(s().previousViewHandler));
  // Old spool jobs may still wait on the previous chain; it is left to them.
  static std::vector<std::unique_ptr<base::Chain>> retired;
  retired.push_back(std::move(s().spoolWork));
  s() = State{};
  s().generation = generation;
  userId.reset();
  clearRecorded();
}

}  // namespace bl
