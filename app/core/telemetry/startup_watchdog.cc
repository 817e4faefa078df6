/*
 * Keeps one process-wide record of the start and decides from it whether a timer ends in a fault.
 * Arming starts the timer, the frame notes set flags that cancel it, and if it runs out those
 * flags pick the fault code. The environment line is gathered only at that moment. The bounded
 * wait writes the stage label that goes into the same line, so a fault tells how far the launch
 * had got. The text helpers work on their arguments alone, so they can be used without a real
 * desktop or driver.
 */
#include "core/telemetry/startup_watchdog.h"

#include <glib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/when_all.h"
#include "base/log/log.h"
#include "core/app_lifecycle.h"
#include "core/telemetry/error_box.h"
#include "core/telemetry/qoe_fault.h"

extern char** environ;

namespace bl {

namespace {

struct State {
  bool armed = false;
  bool fired = false;
  bool built = false;
  bool rasterised = false;
  // Counts the armings and survives resetForTest, so a callback made for an earlier arming finds a
  // different number and does nothing.
  std::uint64_t generation = 0;
  base::Timer timer;
  std::optional<std::string> stage;
};

State& s() {
  static State state;
  return state;
}

void log(std::string_view line) { base::debugLog("startup", line); }

void stopWatching() { s().timer.cancel(); }

void settleIfDone() {
  if (s().built && s().rasterised) stopWatching();
}

void fire(std::uint64_t generation) {
  if (!s().armed || s().fired || generation != s().generation) return;
  s().fired = true;
  stopWatching();
  const char* code = s().built ? "startup_no_raster" : "startup_no_first_frame";
  QoeFault::record(code, "startup", StartupWatchdog::environmentFacts());
  ErrorBox::flushToDiskNow();
}

std::string trimmedLower(std::string_view text) {
  std::string t(text);
  g_strstrip(t.data());
  // g_strstrip edits the buffer in place and leaves the string's size as it was. Reading it back
  // up to the new terminator corrects that: " Home " keeps size 6 until this line makes it 4.
  t = t.c_str();
  for (char& c : t) c = char(g_ascii_tolower(c));
  return t;
}

}  // namespace

void StartupWatchdog::arm() {
  if (s().armed) return;
  s().armed = true;
  const std::uint64_t generation = ++s().generation;
  s().timer = base::Timer::once(kFireMs, [generation] { fire(generation); });
}

base::Task<void> StartupWatchdog::bound(std::vector<base::Task<void>> tasks) {
  s().stage = "prewarm";
  struct Wait {
    base::Event done;
    bool timedOut = false;
  };
  // Shared by this coroutine, the spawned work and the timer, because after a timeout the work
  // goes on and still sets the event when this coroutine has returned.
  auto wait = std::make_shared<Wait>();
  base::spawn(base::launch([wait, tasks = std::move(tasks)]() mutable -> base::Task<void> {
    try {
      auto all = base::whenAll(std::move(tasks));
      // Failures are caught and logged here, so the event below is set however the work ends and
      // the caller is not left to wait out the limit.
      co_await all;
    } catch (const std::exception& e) {
      log(std::string("launch work failed: ") + e.what());
    } catch (...) {
      log("launch work failed: unknown error");
    }
    wait->done.set();
  }));
  base::Timer limit = base::Timer::once(kBoundMs, [wait] {
    // Whichever side comes first decides: if the work has ended, the stage stays "prewarm" and
    // nothing is logged.
    if (wait->done.isSet()) return;
    wait->timedOut = true;
    s().stage = "prewarm_timeout";
    log("launch work outran 5s; painting now and letting it finish behind the first frame");
    wait->done.set();
  });
  co_await wait->done.wait();
}

void StartupWatchdog::noteFrameBuilt() {
  s().built = true;
  settleIfDone();
}

void StartupWatchdog::noteFrameRasterised() {
  // A rasterised frame must have been built, so this note alone is enough to stop the timer.
  s().built = true;
  s().rasterised = true;
  settleIfDone();
}

const std::optional<std::string>& StartupWatchdog::stage() { return s().stage; }
void StartupWatchdog::setStage(std::string stage) { s().stage = std::move(stage); }

std::string StartupWatchdog::tokenise(std::string_view value) {
  std::string t = trimmedLower(value);
  std::replace(t.begin(), t.end(), ':', '+');
  // No space can pass, which keeps each fact one word in the space-separated line. An empty value
  // would become "other", so factsFrom leaves blank values out before calling this.
  static const std::regex pattern("^[a-z0-9+._-]{1,32}$");
  return std::regex_match(t, pattern) ? t : "other";
}

std::string StartupWatchdog::driversFrom(std::string_view maps) {
  static const std::pair<const char*, const char*> kDrivers[] = {
      {"nvidia", "nvidia"},    {"nouveau", "nouveau"}, {"swrast", "swrast"},     {"llvmpipe", "swrast"},
      {"softpipe", "swrast"},  {"radeonsi", "amdgpu"}, {"amdgpu", "amdgpu"},     {"r600", "amdgpu"},
      {"iris", "intel"},       {"i965", "intel"},      {"crocus", "intel"},      {"virtio", "virtio"},
      {"vmwgfx", "vmware"},    {"zink", "zink"},       {"panfrost", "panfrost"}, {"libegl_mesa", "mesa"},
      {"libglx_mesa", "mesa"}, {"libgallium", "mesa"},
  };
  std::set<std::string> found;
  std::size_t start = 0;
  // The limit is tested between lines: once three families are found, the rest of the map is not
  // read.
  while (start < maps.size() && found.size() < 3) {
    auto end = maps.find('\n', start);
    if (end == std::string_view::npos) end = maps.size();
    std::string_view line = maps.substr(start, end - start);
    // Moved on before the checks below, so that a skipped line cannot be read again without end.
    start = end + 1;
    auto slash = line.rfind('/');
    if (slash == std::string_view::npos) continue;
    const std::string name = trimmedLower(line.substr(slash + 1));
    if (name.find(".so") == std::string::npos) continue;
    for (const auto& [piece, family] : kDrivers) {
      if (name.find(piece) != std::string::npos) found.insert(family);
    }
  }
  std::string out;
  for (const auto& f : found) out += (out.empty() ? "" : "+") + f;
  return out;
}

std::string StartupWatchdog::factsFrom(const std::map<std::string, std::string>& env,
                                       std::optional<std::string> lifecycle, std::optional<std::string> maps,
                                       std::optional<std::string> stage) {
  std::vector<std::string> facts;
  auto blank = [](const std::string& v) { return trimmedLower(v).empty(); };
  auto fromEnv = [&](const char* name, const char* key) {
    auto it = env.find(name);
    if (it != env.end() && !blank(it->second)) facts.push_back(std::string(key) + "=" + tokenise(it->second));
  };
  facts.push_back("platform=" + tokenise("linux"));
  if (stage && !blank(*stage)) facts.push_back("stage=" + tokenise(*stage));
  if (lifecycle && !blank(*lifecycle)) facts.push_back("life=" + tokenise(*lifecycle));
  fromEnv("XDG_SESSION_TYPE", "session");
  fromEnv("XDG_CURRENT_DESKTOP", "desktop");
  // Only the presence of the variable counts; an empty value still gives "yes".
  facts.push_back(std::string("appimage=") + (env.count("APPIMAGE") ? "yes" : "no"));
  fromEnv("GDK_BACKEND", "gdk");
  if (auto it = env.find("LIBGL_ALWAYS_SOFTWARE"); it != env.end() && !it->second.empty() && it->second != "0") {
    facts.push_back("swrast=yes");
  }
  if (maps) {
    if (std::string drivers = driversFrom(*maps); !drivers.empty()) facts.push_back("driver=" + drivers);
  }
  std::string line;
  for (const auto& f : facts) line += (line.empty() ? "" : " ") + f;
  // The cut takes from the end, so the driver fact, added last, is the first to suffer.
  if (line.size() > kFactsChars) line.resize(kFactsChars);
  return line;
}

std::string StartupWatchdog::environmentFacts() {
  try {
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
      std::string_view kv(*e);
      auto eq = kv.find('=');
      // Splits at the first "=", so a value may hold more of them; of a repeated name the first
      // entry is kept.
      if (eq != std::string_view::npos) env.emplace(std::string(kv.substr(0, eq)), std::string(kv.substr(eq + 1)));
    }
    std::optional<std::string> maps;
    if (std::ifstream in("/proc/self/maps"); in) {
      std::stringstream ss;
      ss << in.rdbuf();
      maps = ss.str();
    }
    return factsFrom(env, AppLifecycle::current(), maps, s().stage);
  } catch (const std::exception& e) {
    log(std::string("environment not readable: ") + e.what());
    // An empty line still lets fire record its fault, only without details.
    return "";
  }
}

bool StartupWatchdog::armed() { return s().armed; }
bool StartupWatchdog::fired() { return s().fired; }

void StartupWatchdog::resetForTest() {
  s().timer.cancel();
  const std::uint64_t generation = s().generation;
  s() = State{};
  s().generation = generation;
}

}  // namespace bl
