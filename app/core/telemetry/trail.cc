/*
 * Keeps one process-wide list of recent app events and turns it into JSON for fault reports. The
 * recording methods filter or normalise some of their input, then hand an Entry to add(), which
 * stamps it, obeys the telemetry switch and trims the list. snapshot() reads that list against the
 * same clock origin. Exceptions inside add() and snapshot() are swallowed, so a report is still
 * built, if need be with an empty trail.
 */
#include "core/telemetry/trail.h"

#include <glib.h>

#include <deque>
#include <regex>

#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/app_lifecycle.h"
#include "core/telemetry/route_template.h"
#include "core/telemetry/telemetry_flags.h"

namespace bl {

namespace {

struct Entry {
  std::int64_t at = 0;
  std::string kind;
  std::optional<std::string> route, method;
  std::optional<int> status;
  std::optional<std::string> failure;
  std::optional<std::int64_t> ms;
  std::optional<std::string> id, value;

  base::Json toJson(std::int64_t now) const {
    base::Json j = base::Json::object();
    // Relative to the snapshot, so normally zero or negative: an entry at 1200 read at 5000 gives
    // -3800.
    j["dt"] = at - now;
    j["k"] = kind;
    if (route) j["r"] = *route;
    if (method) j["m"] = *method;
    if (status) j["s"] = *status;
    if (failure) j["f"] = *failure;
    if (ms) j["ms"] = *ms;
    if (id) j["id"] = *id;
    if (value) j["v"] = *value;
    return j;
  }
};

struct State {
  std::deque<Entry> entries;
  std::optional<std::int64_t> started;
  std::optional<std::string> screen;
  std::optional<base::Subscription> lifecycle;
};

State& s() {
  static State state;
  return state;
}

std::int64_t elapsed() {
  const std::int64_t now = base::clock().nowMs();
  if (!s().started) s().started = now;
  return now - *s().started;
}

void add(Entry e) {
  try {
    e.at = elapsed();
    if (!TelemetryFlags::trail()) {
      // Entries gathered before the switch went off are dropped at the next event.
      s().entries.clear();
      return;
    }
    s().entries.push_back(std::move(e));
    while (s().entries.size() > Trail::kCapacity) s().entries.pop_front();
  } catch (...) {
  }
}

std::string trimmed(std::string_view text) {
  std::string t(text);
  // g_strstrip ends the text with a NUL inside the buffer while t keeps its old size; rebuilding
  // from c_str() sheds the leftover bytes.
  g_strstrip(t.data());
  return t.c_str();
}

}  // namespace

std::optional<std::string> Trail::token(std::string_view text) {
  std::string t = trimmed(text);
  for (char& c : t) c = char(g_ascii_tolower(c));
  static const std::regex pattern("^[a-z][a-z0-9_.-]{0,31}$");
  if (!std::regex_match(t, pattern)) return std::nullopt;
  return t;
}

std::optional<std::string> Trail::screenName(std::string_view text) {
  // Without a '<', find gives npos and the whole text is taken; "Home<int>" becomes "Home".
  std::string t = trimmed(text.substr(0, text.find('<')));
  static const std::regex pattern("^[A-Za-z_$][A-Za-z0-9_$]{0,47}$");
  if (!std::regex_match(t, pattern)) return std::nullopt;
  return t;
}

std::optional<std::string> Trail::currentScreen() { return s().screen; }

void Trail::route(std::string_view name) {
  auto screen = screenName(name);
  if (!screen) return;
  // Set outside add(), so currentScreen() is kept up even while the trail is off. A rejected name
  // leaves the earlier screen.
  s().screen = *screen;
  add({.kind = "route", .route = *screen});
}

void Trail::tab(std::string_view name) {
  auto t = token(name);
  if (!t) return;
  // No screen name can hold a colon, so the prefix keeps tabs distinct from screens under the same
  // "r" key.
  add({.kind = "tab", .route = "tab:" + *t});
}

void Trail::player(std::string_view state) {
  static const char* const kStates[] = {"open", "playing", "paused", "buffering", "ended", "error", "closed"};
  for (const char* k : kStates) {
    if (state == k) {
      add({.kind = "player", .value = std::string(state)});
      return;
    }
  }
}

void Trail::api(std::string_view method, std::string_view path, std::int64_t durationMs, std::optional<int> status,
                std::optional<std::string> failure, std::optional<std::string> requestId) {
  std::string m(method);
  for (char& c : m) c = char(g_ascii_toupper(c));
  add({.kind = "api",
       .route = RouteTemplate::of(path),
       .method = m,
       .status = status,
       .failure = std::move(failure),
       .ms = durationMs,
       .id = std::move(requestId)});
}

void Trail::hang(std::int64_t ms) { add({.kind = "hang", .ms = ms}); }

void Trail::lifecycle(std::string_view state) { add({.kind = "life", .value = std::string(state)}); }

void Trail::watchLifecycle() {
  // The held subscription is the once-only guard; resetForTest() leaves it connected.
  if (s().lifecycle) return;
  s().lifecycle = AppLifecycle::changes().connect([](const std::string& state) { Trail::lifecycle(state); });
}

base::Json Trail::snapshot() {
  try {
    if (!TelemetryFlags::trail()) return base::Json::array();
    const std::int64_t now = elapsed();
    base::Json list = base::Json::array();
    for (const auto& e : s().entries) list.push_back(e.toJson(now));
    std::size_t length = base::dumpJson(list).size();
    std::size_t drop = 0;
    while (list.size() - drop > 1 && length > kSnapshotChars) {
      // Takes off the entry's text and its comma instead of dumping the list again: three entries
      // of 1500 make 4504 with brackets and commas, and one drop leaves 3003.
      length -= base::dumpJson(list[drop]).size() + 1;
      ++drop;
    }
    if (drop) list.erase(list.begin(), list.begin() + std::ptrdiff_t(drop));
    return list;
  } catch (...) {
    return base::Json::array();
  }
}

void Trail::resetForTest() {
  s().entries.clear();
  s().started.reset();
  s().screen.reset();
}

}  // namespace bl
