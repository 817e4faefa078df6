/*
 * Measures how long the app is in the foreground each local day and decides whether bedtime or the
 * daily limit blocks it. load() restores rules and usage, count() adds the time since the last
 * tick, and block() gives the verdict from the current state. Most paths that touch usage go
 * through rollDay() first, which zeroes it when the local date changes. Usage is written as whole
 * snapshots through a chain, at intervals and on leaving the foreground.
 */
#include "features/kids/data/kids_screen_time.h"

#include <glib.h>

#include <cstdio>
#include <memory>

#include "base/async/clock.h"
#include "base/json/json.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

using base::Json;

namespace {

std::unique_ptr<KidsScreenTime>& slot() {
  static std::unique_ptr<KidsScreenTime> t;
  return t;
}

// GLib takes seconds and answers in microseconds, hence the two divisions by 1000. An instant it
// cannot represent counts as offset 0.
std::int64_t machineOffsetMs(std::int64_t utcMs) {
  GDateTime* at = g_date_time_new_from_unix_local(utcMs / 1000);
  if (!at) return 0;
  const std::int64_t offset = g_date_time_get_utc_offset(at) / 1000;
  g_date_time_unref(at);
  return offset;
}

std::int64_t localMs(std::int64_t utcMs) { return utcMs + KidsScreenTime::zoneOffsetMs(utcMs); }

// C++ division rounds toward zero; this rounds down, so floorDiv(-1, 86400000) is -1 and an
// instant just before 1970 lands on the previous day.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Whole part of a number, at least 0, at most max; the default for anything else.
std::int64_t readInt(const Json& j, const char* key, std::int64_t fallback, std::int64_t max) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  if (v < 0) return 0;
  // Compared as a double before the cast, since casting a double beyond the integer's range is
  // undefined.
  return v > double(max) ? max : static_cast<std::int64_t>(v);
}

struct Stop {};

// No preferences or no text gives an empty object, which leaves the defaults to apply; only text
// that does not parse gives nullopt, and load() stops on it.
std::optional<Json> stored(const char* key) {
  auto prefs = AppStorage::prefs();
  if (!prefs) return Json::object();
  auto text = prefs->getString(key);
  if (!text) return Json::object();
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Milliseconds GLib can still turn into a date-time.
constexpr std::int64_t kLatestMs = 253402300799000;  // 9999-12-31T23:59:59Z

}  // namespace

std::function<std::int64_t(std::int64_t)> KidsScreenTime::zoneOffsetMs = machineOffsetMs;

std::string toString(KidsTimeBlock block) {
  return block == KidsTimeBlock::bedtime ? "KidsTimeBlock.bedtime" : "KidsTimeBlock.limit";
}

KidsScreenTime& KidsScreenTime::instance() {
  if (!slot()) slot().reset(new KidsScreenTime());
  return *slot();
}

void KidsScreenTime::resetForTest() {
  slot().reset();
  zoneOffsetMs = machineOffsetMs;
}

std::string KidsScreenTime::dayOf(std::int64_t utcMs) {
  const std::int64_t days = floorDiv(localMs(utcMs), 86400000);
  // 1970-01-01 is day 719163 in this count, so a local time of 86400000 ms gives 719164, or
  // 1970-01-02.
  GDate* d = g_date_new_julian(static_cast<guint32>(719163 + days));  // day 1 is 0001-01-01
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", g_date_get_year(d), g_date_get_month(d), g_date_get_day(d));
  g_date_free(d);
  return text;
}

base::Task<> KidsScreenTime::load() {
  try {
    auto rules = stored(kRulesKey);
    if (!rules) throw Stop{};
    if (rules->is_object()) {
      _limit = static_cast<int>(readInt(*rules, "limit", 0, 1440));
      // Comparing JSON values makes anything but a literal true, a string or a number included,
      // count as false instead of throwing.
      _bedtime = rules->value("bedtime", Json()) == Json(true);
      _from = static_cast<int>(readInt(*rules, "from", 1200, 1439));
      _until = static_cast<int>(readInt(*rules, "until", 420, 1439));
    }
    auto used = stored(kUsedKey);
    if (!used) throw Stop{};
    if (used->is_object()) {
      auto day = used->find("day");
      if (day == used->end() || day->is_null()) _day.clear();
      else if (day->is_string()) _day = day->get<std::string>();
      else throw Stop{};
      _seconds = readInt(*used, "seconds", 0, 86400);
      _warned = used->value("warned", Json()) == Json(true);
      if (auto more = used->find("moreUntil"); more != used->end() && more->is_number()) {
        const double ms = more->get<double>();
        if (ms < -kLatestMs || ms > kLatestMs) throw Stop{};
        _moreUntil = static_cast<std::int64_t>(ms);
      }
    }
  } catch (const Stop&) {
  }
  // Runs after a stopped read too: usage stored on an earlier day is dropped before listeners look
  // at it.
  rollDay();
  notify();
  co_return;
}

// Any different date resets, an earlier one included. _moreUntil is left alone, so extra time can
// run past midnight.
void KidsScreenTime::rollDay() {
  const std::string today = dayOf(base::clock().wallMs());
  if (today == _day) return;
  _day = today;
  _seconds = 0;
  _warned = false;
}

std::int64_t KidsScreenTime::usedTodaySeconds() {
  rollDay();
  return _seconds;
}

std::optional<std::int64_t> KidsScreenTime::leftTodaySeconds() {
  if (_limit < 1) return std::nullopt;
  const std::int64_t left = std::int64_t(_limit) * 60 - usedTodaySeconds();
  return left < 0 ? 0 : left;
}

bool KidsScreenTime::inBedtime(std::int64_t utcMs) const {
  // Minute of the local day, kept within 0 to 1439 for negative instants too: -1 becomes 1439.
  const int m = static_cast<int>(floorDiv(localMs(utcMs), 60000) % 1440 + 1440) % 1440;
  // The end is exclusive and equal ends mean no window. With 1200 to 420 the window wraps
  // midnight: 1290 (21:30) and 419 are inside, 420 is not.
  if (_from == _until) return false;
  if (_from < _until) return _from <= m && m < _until;
  return m >= _from || m < _until;
}

std::optional<KidsTimeBlock> KidsScreenTime::block() {
  const std::int64_t now = base::clock().wallMs();
  // Extra time outranks both bedtime and the limit.
  if (_moreUntil && now < *_moreUntil) return std::nullopt;
  if (_bedtime && inBedtime(now)) return KidsTimeBlock::bedtime;
  // Without a limit the optional is empty, which does not equal 0, so nothing blocks.
  if (leftTodaySeconds() == 0) return KidsTimeBlock::limit;
  return std::nullopt;
}

void KidsScreenTime::didChangeAppLifecycleState(ui::AppLifecycle state) {
  const bool fg = state == ui::AppLifecycle::resumed;
  if (fg == _foreground) return;
  // count() must run while _foreground is still true, or it would return before adding the last
  // stretch.
  if (!fg) {
    count();
    saveUsed();
  }
  _foreground = fg;
  // Restarting the tick on return keeps the time spent in the background out of the next gap.
  _lastTick = base::clock().wallMs();
  if (fg) notify();
}

void KidsScreenTime::count() {
  const std::int64_t now = base::clock().wallMs();
  const auto previous = std::exchange(_lastTick, now);
  if (!previous || !_foreground) return;
  const auto before = block();
  rollDay();
  const std::int64_t gap = (now - *previous) / 1000;
  // A gap over 30 s, as after a suspend, or a clock set back adds nothing.
  if (gap >= 1 && gap <= 30) _seconds += gap;
  const bool extra = _moreUntil && now < *_moreUntil;
  const auto left = leftTodaySeconds();
  // Only limits above 10 minutes warn. With 60 minutes the heads-up comes once 3300 s are used and
  // 300 are left. _warned is set even when no host is there to show it.
  if (!_warned && !extra && left && *left > 0 && *left <= 300 && std::int64_t(_limit) * 60 > 600) {
    _warned = true;
    if (_headsUpHost) _headsUpHost();
  }
  if (!_lastSave || now - *_lastSave >= 30000) saveUsed();
  if (block() != before) notify();
}

void KidsScreenTime::saveUsed() {
  _lastSave = base::clock().wallMs();
  Json used = Json::object();
  used["day"] = _day;
  used["seconds"] = _seconds;
  used["warned"] = _warned;
  used["moreUntil"] = _moreUntil ? Json(*_moreUntil) : Json(nullptr);
  // The text is made now and captured by value, so a queued save writes the state of this moment.
  base::spawn(_saves.run([text = used.dump()]() -> base::Task<> {
    auto prefs = AppStorage::prefs();
    if (!prefs) co_return;
    prefs->setString(kUsedKey, text);
    co_await prefs->flush();
  }));
}

}  // namespace bl
