/*
 * Detects a blocked UI loop from a second thread and turns hangs into error reports. On the loop,
 * a timer sends beats through HangHelper::send into a mutex-guarded inbox; the watcher thread in
 * Impl::run drains it, feeds HangDetector and keeps the marker file. A beat that ends a hang is
 * posted back to the loop, where recovered() throttles and records it. State belongs to the loop
 * and Impl's watcher-side fields to the thread, so the two meet at the inbox. start() comes first;
 * spawnWatchdog then reads an old marker before a new watcher can write one.
 */
#include "core/telemetry/hang_watchdog.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <glib.h>

#include "base/async/clock.h"
#include "base/async/worker.h"
#include "base/json/json.h"
#include "base/log/log.h"
#include "base/observe/subscription.h"
#include "core/app_lifecycle.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/qoe_fault.h"
#include "core/telemetry/telemetry_flags.h"
#include "core/telemetry/trail.h"
#include "core/version.h"

namespace bl {

namespace fs = std::filesystem;

// ---- detector

std::optional<std::int64_t> HangDetector::onBeat(std::int64_t now) {
  // Takes the start and clears it in one step, so one hang yields one length: the beat after it
  // finds nothing.
  auto start = std::exchange(_hangStart, std::nullopt);
  _lastBeat = now;
  if (!start) return std::nullopt;
  return now - *start;
}

bool HangDetector::onTick(std::int64_t now) {
  const std::int64_t gap = now - _lastTick;
  _lastTick = now;
  // After such a gap the silence can't be put down to the loop, so a hang in progress is dropped
  // too and counting restarts at this tick.
  if (gap >= kSleepGapMs) {
    _lastBeat = now;
    _hangStart.reset();
    return false;
  }
  // The hang is dated back to the last beat, not to this tick: with a threshold of 5000 and a last
  // beat at 4900, the tick at 9900 sets the start to 4900, and a beat at 11900 returns 7000.
  if (!_paused && !_hangStart && now - _lastBeat >= _threshold) _hangStart = _lastBeat;
  return _hangStart.has_value();
}

void HangDetector::onPause() {
  _paused = true;
  _hangStart.reset();
}

void HangDetector::onResume(std::int64_t now) {
  _paused = false;
  _hangStart.reset();
  // Resuming counts as a beat and a tick; with the old times the stay in the background would look
  // like a hang or a sleep gap.
  _lastBeat = now;
  _lastTick = now;
}

std::string UiHang::text() const {
  std::string t = previousRun ? "previous session ended during a UI hang" : "UI froze";
  if (screen) t += " on " + *screen;
  return t;
}

namespace {

std::string isoUtc(std::int64_t wallMs) {
  std::time_t secs = static_cast<std::time_t>(wallMs / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, int(wallMs % 1000));
  return buf;
}

std::optional<std::int64_t> parseIso(const std::string& text) {
  GDateTime* dt = g_date_time_new_from_iso8601(text.c_str(), nullptr);
  if (!dt) return std::nullopt;
  const std::int64_t ms = g_date_time_to_unix(dt) * 1000 + g_date_time_get_microsecond(dt) / 1000;
  g_date_time_unref(dt);
  return ms;
}

void recovered(std::int64_t length, std::optional<std::string> screen);

}  // namespace

// ---- the watcher thread

struct HangHelper::Impl {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Message> inbox;
  std::thread thread;

  // Watcher-side state.
  std::optional<fs::path> marker;
  std::int64_t threshold = HangWatchdog::kThresholdMs;
  std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
  std::int64_t markerWrittenAt = -1;
  std::optional<std::int64_t> beganWall;

  std::int64_t now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - epoch).count();
  }

  void writeMarker(const HangDetector& d, std::int64_t now) {
    if (!marker) return;
    try {
      const std::int64_t ms = d.hangStart() ? now - *d.hangStart() : 0;
      const std::int64_t wall =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
      // Fixed at the first write of a hang and kept until clearMarker, so later updates carry the
      // same start even if the wall clock is set.
      if (!beganWall) beganWall = wall - ms;
      base::Json j = base::Json::object();
      j["ms"] = ms;
      j["screen"] = d.screen ? base::Json(*d.screen) : base::Json();
      j["surface"] = "linux";
      j["began"] = isoUtc(*beganWall);
      j["app_version"] = kAppVersion;
      const std::string text = base::dumpJson(j);
      // The text goes to a side file first and rename swaps it in, so a process killed in
      // mid-write leaves the earlier marker or none, not half of one. A short write skips the
      // rename.
      const fs::path tmp = marker->string() + ".tmp";
      int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) return;
      const bool whole = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
      ::fsync(fd);
      ::close(fd);
      if (whole) std::rename(tmp.c_str(), marker->c_str());
      markerWrittenAt = now;
    } catch (...) {
    }
  }

  void clearMarker() {
    // Forgetting both times makes the next hang work out its own start and write its marker on its
    // first tick.
    beganWall.reset();
    markerWrittenAt = -1;
    if (!marker) return;
    std::error_code ec;
    fs::remove(*marker, ec);
  }

  void run() {
    HangDetector d(threshold, now());
    bool ticking = false;
    std::int64_t nextTick = 0;
    for (;;) {
      std::deque<Message> messages;
      {
        std::unique_lock lock(mutex);
        if (ticking) {
          const auto due = epoch + std::chrono::milliseconds(nextTick);
          wake.wait_until(lock, due, [&] { return !inbox.empty(); });
        } else {
          wake.wait(lock, [&] { return !inbox.empty(); });
        }
        // The batch is taken out under the lock and handled outside it, so that file writes don't
        // hold up send() on the loop.
        messages.swap(inbox);
      }
      for (auto& m : messages) {
        if (auto* beat = std::get_if<Beat>(&m)) {
          if (beat->withScreen) d.screen = beat->screen;
          if (auto length = d.onBeat(now())) {
            // The marker goes before the report is posted: the hang is over, and a marker still
            // there if the process died now would be reported again at the next start.
            clearMarker();
            auto screen = d.screen;
            const std::int64_t len = *length;
            base::postToLoop([len, screen] { recovered(len, screen); });
          }
          continue;
        }
        switch (std::get<Command>(m)) {
          case Command::pause:
            ticking = false;
            d.onPause();
            clearMarker();
            break;
          case Command::resume:
            d.onResume(now());
            if (!ticking) {
              ticking = true;
              nextTick = now() + HangWatchdog::kTickMs;
            }
            break;
          case Command::stop:
            clearMarker();
            return;
        }
      }
      const std::int64_t t = now();
      if (ticking && t >= nextTick) {
        // A late tick isn't made up for in a burst: due at 1000 but run at 1600, the next is due
        // at max(1250, 1601) = 1601.
        nextTick = std::max(nextTick + HangWatchdog::kTickMs, t + 1);
        if (d.onTick(t)) {
          if (markerWrittenAt < 0 || t - markerWrittenAt >= HangWatchdog::kMarkerEveryMs) writeMarker(d, t);
        } else if (markerWrittenAt >= 0) {
          clearMarker();
        }
      }
    }
  }
};

void HangHelper::send(Message message) {
  {
    std::lock_guard lock(_impl->mutex);
    _impl->inbox.push_back(std::move(message));
  }
  _impl->wake.notify_one();
}

HangHelper::~HangHelper() {
  if (!_impl || !_impl->thread.joinable()) return;
  send(Command::stop);
  _impl->thread.join();
}

// ---- the loop's side

namespace {

struct State {
  bool started = false;
  std::unique_ptr<HangHelper> helper;
  base::Timer beat;
  std::optional<base::Subscription> lifecycle;
  std::optional<base::Subscription> revision;
  // Tells "nothing sent yet" from "sent no screen", which lastSent alone can't.
  bool lastSentKnown = false;
  std::optional<std::string> lastSent;
  std::map<std::string, std::int64_t> lastByScreen;
};

State& s() {
  static State state;
  return state;
}

void log(std::string_view line) { base::debugLog("hang", line); }

void sendBeat() {
  if (!s().helper) return;
  auto screen = Trail::currentScreen();
  if (s().lastSentKnown && screen == s().lastSent) {
    s().helper->send(HangHelper::Beat{});
  } else {
    s().helper->send(HangHelper::Beat{true, screen});
    s().lastSent = screen;
    s().lastSentKnown = true;
  }
}

void onLifecycle(const std::string& state) {
  if (!s().helper) return;
  const bool front = AppLifecycle::inFront(state);
  s().helper->send(front ? HangHelper::Command::resume : HangHelper::Command::pause);
  if (!front) {
    s().beat.cancel();
  } else if (!s().beat.active()) {
    s().beat = base::Timer::periodic(HangWatchdog::kBeatMs, sendBeat);
  }
}

// Leaves started set, so a watchdog switched off by its flag stays off until the process restarts.
// Resetting the helper blocks until the thread has ended.
void shutDown() {
  s().beat.cancel();
  s().revision.reset();
  s().lifecycle.reset();
  s().helper.reset();
}

void recovered(std::int64_t length, std::optional<std::string> screen) {
  Trail::hang(length);
  if (!HangWatchdog::shouldReport(length, base::clock().nowMs(), screen)) return;
  base::Json fields = base::Json::object();
  fields["hang_ms"] = length;
  ErrorBox::record(UiHang{screen, false}.text(), "hang", {.severity = 17, .fields = fields});
  ErrorBox::flushToDiskNow();
}

base::Task<void> spawnWatchdog() {
  try {
    std::optional<fs::path> marker;
    if (auto dir = ErrorBox::spoolDirectoryPath()) marker = *dir / HangWatchdog::kMarkerName;
    auto loading = TelemetryFlags::load();
    co_await loading;
    if (!TelemetryFlags::hangWatchdog()) {
      if (marker) {
        std::error_code ec;
        fs::remove(*marker, ec);
      }
      co_return;
    }
    // Must run before the helper exists, since a new watcher writes and deletes the same file.
    if (marker) HangWatchdog::reportPreviousSession(*marker);
    s().helper = HangWatchdog::spawnHelper(marker, HangWatchdog::kThresholdMs);
    if (!s().helper) co_return;
    s().lifecycle = AppLifecycle::changes().connect([](const std::string& state) { onLifecycle(state); });
    // The subscription tells of changes, so the current state is fed in by hand; without it the
    // watcher would wait for a resume and not tick.
    onLifecycle(AppLifecycle::current().value_or("resumed"));
    auto check = [] {
      if (!TelemetryFlags::hangWatchdog()) shutDown();
    };
    s().revision = TelemetryFlags::revision().listen(check);
    check();
  } catch (const std::exception& e) {
    log(std::string("watchdog not started: ") + e.what());
  }
}

}  // namespace

void HangWatchdog::start() {
  if (s().started) return;
  // Set before the coroutine runs, so a second call while the flags load does nothing.
  s().started = true;
  base::spawn(spawnWatchdog());
}

std::unique_ptr<HangHelper> HangWatchdog::spawnHelper(std::optional<fs::path> marker, std::int64_t thresholdMs) {
  try {
    auto helper = std::unique_ptr<HangHelper>(new HangHelper());
    helper->_impl = std::make_shared<HangHelper::Impl>();
    // Marker and threshold are set before the thread starts, because run() reads them without the
    // lock.
    helper->_impl->marker = std::move(marker);
    helper->_impl->threshold = thresholdMs;
    auto impl = helper->_impl;
    impl->thread = std::thread([impl] { impl->run(); });
    // Thread names hold 15 characters.
    pthread_setname_np(impl->thread.native_handle(), "bl-hang-watchdo");
    return helper;
  } catch (const std::exception& e) {
    log(std::string("watchdog not started: ") + e.what());
    return nullptr;
  }
}

bool HangWatchdog::shouldReport(std::int64_t lengthMs, std::int64_t now, const std::optional<std::string>& screen) {
  const std::int64_t began = now - lengthMs;
  // Also true for a decoder fault during the hang. A hang of 6000 that ends 11000 after the fault
  // began 5000 after it, within the 10000 allowed.
  if (auto decoder = QoeFault::lastSeen(); decoder && *decoder >= began - kDecoderExplainsMs) return false;
  const std::string key = screen.value_or("");
  auto it = s().lastByScreen.find(key);
  // A refused hang doesn't move the stored time, so the 120 s run from the last accepted one.
  if (it != s().lastByScreen.end() && now - it->second < kSameScreenQuietMs) return false;
  s().lastByScreen[key] = now;
  return true;
}

void HangWatchdog::reportPreviousSession(const fs::path& marker) {
  try {
    std::error_code ec;
    if (!fs::exists(marker, ec)) return;
    std::string text;
    {
      std::ifstream in(marker, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
    // Deleted before parsing, so an unreadable marker isn't met again at each start.
    fs::remove(marker, ec);
    auto j = base::parseJson(text);
    if (!j || !j->is_object()) return;
    base::Json fields = base::Json::object();
    if (const base::Json* ms = base::member(*j, "ms"); ms && ms->is_number_integer() && ms->get<std::int64_t>() >= 0) {
      fields["hang_ms"] = ms->get<std::int64_t>();
    }
    std::optional<std::string> screen;
    if (auto name = base::readString(*j, "screen")) screen = Trail::screenName(*name);
    std::optional<std::int64_t> began;
    if (auto b = base::readString(*j, "began")) began = parseIso(*b);
    // The run that hung may have had another version, so the marker's own wins and this is the
    // fallback.
    std::string version = kAppVersion;
    if (auto v = base::readString(*j, "app_version"); v && !v->empty()) version = *v;
    ErrorBox::record(UiHang{screen, true}.text(), "hang",
                     {.severity = 21, .fields = fields, .pastAppVersion = version, .pastAtMs = began});
  } catch (const std::exception& e) {
    log(std::string("previous-session marker not readable: ") + e.what());
  }
}

bool HangWatchdog::running() { return s().helper != nullptr; }

void HangWatchdog::resetForTest() {
  shutDown();
  s() = State{};
}

}  // namespace bl
