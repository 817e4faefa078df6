// The line-up in force: memory, the saved copy, the built-in copy, and the
// site's copy fetched at most once per run (again on a forced or stale refresh).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/storage/app_storage.h"
#include "core/telemetry/telemetry_flags.h"
#include "features/home/data/home_plan.h"
#include "platform/http/http_client.h"
#include "ui/image/image_provider.h"

namespace bl {

const char* const kHomePlanUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Safari/537.36";

namespace {

using base::Json;

constexpr std::int64_t kSiteLimitMs = 8000;
// Four hours in ms, counted from when the last refresh began, whether or not it brought a copy.
constexpr std::int64_t kStaleMs = 14'400'000;
// 4 << 20 is 4,194,304 bytes, the cap for both the site's answer and a copy read from disk.
constexpr std::int64_t kMaxPlanBytes = 4 << 20;

// plan and canonical change together: canonical is the dumped JSON of plan, which a site copy is
// compared with. inFlight is the event of the running refresh, which later callers wait on.
struct PlanState {
  std::shared_ptr<const HomePlan> plan;
  std::string canonical;
  bool refreshStarted = false;
  std::int64_t refreshAt = 0;
  std::shared_ptr<base::Event> inFlight;
};

PlanState& state() {
  static PlanState s;
  return s;
}

// A copy larger than the site may send is not read at all.
std::optional<std::string> readWhole(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > static_cast<std::uintmax_t>(kMaxPlanBytes)) {
    base::debugLog(
        "home", "line-up copy of " + std::to_string(size) + " bytes not read: over " + std::to_string(kMaxPlanBytes));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

// The path is taken by value so that the coroutine owns it while suspended, and job holds its own
// copy for the worker.
base::Task<std::optional<std::string>> readFileText(std::string path) {
  auto job = [path] { return readWhole(path); };
  auto reading = base::onWorker(job);
  co_return co_await reading;
}

// Makes the text the line-up in force; telemetry switches apply unless strict
// (the built-in copy's are never applied).
void adoptJson(const Json& j, HomePlan plan, std::string canonical, bool strict) {
  // The pointer is replaced and the old plan left untouched, so a caller still holding it keeps a
  // complete line-up.
  state().plan = std::make_shared<const HomePlan>(std::move(plan));
  state().canonical = std::move(canonical);
  if (!strict) TelemetryFlags::applyFrom(base::member(j, "telemetry"));
}

// Parsing and fromJson finish before adoptJson runs, so text that fails leaves the line-up in
// force as it was. Strict passes the exception on; otherwise the caller gets false and can try
// another copy.
bool adopt(const std::string& text, bool strict) {
  try {
    Json j = base::parseJsonOrThrow(text);
    if (!j.is_object()) throw std::runtime_error("home plan: not an object");
    HomePlan plan = HomePlan::fromJson(j);
    adoptJson(j, std::move(plan), base::dumpJson(j), strict);
    return true;
  } catch (const std::exception&) {
    if (strict) throw;
    return false;
  }
}

// A std::exception or a status other than 200 ends as no text, so a refresh without a network
// leaves the line-up alone.
base::Task<std::optional<std::string>> fetchSite() {
  platform::ClientOptions options;
  options.userAgent = kHomePlanUserAgent;
  options.limits.connectMs = kSiteLimitMs;
  platform::HttpClient client(options);
  platform::Request req;
  req.url = homePlanUrl();
  req.headers = {{"accept", "application/json"}};
  req.limits = {.connectMs = kSiteLimitMs, .headMs = kSiteLimitMs};
  std::optional<std::string> text;
  std::string failure;
  try {
    platform::Response r = co_await client.send(req);
    if (r.status() == 200) {
      text = co_await r.readAll(kSiteLimitMs, kMaxPlanBytes);
    } else {
      co_await r.drain();
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  client.abortAll();
  if (!failure.empty()) base::debugLog("home", "line-up from the site unavailable: " + failure);
  co_return text;
}

base::Task<void> writeSaved(std::string text) {
  auto path = savedHomePlanPath();
  if (!path) {
    base::debugLog("home", "could not keep the line-up: no support folder");
    co_return;
  }
  auto job = [file = *path, text]() -> std::string {
    // The text goes to a side file that is renamed once it is complete, so a write cut short does
    // not damage the last saved copy. The inner block closes the stream before the rename.
    const std::string part = file + ".part";
    {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      out << text;
      out.flush();
      if (!out) return "cannot write " + part;
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) {
      std::filesystem::remove(part, ec);
      return "cannot rename " + part;
    }
    return {};
  };
  auto writing = base::onWorker(job);
  const std::string error = co_await writing;
  if (!error.empty()) base::debugLog("home", "could not keep the line-up: " + error);
}

base::Task<void> runRefresh(std::shared_ptr<base::Event> done) {
  auto text = co_await fetchSite();
  if (text) {
    bool adopted = false;
    try {
      // Read once: the text, its plan and its canonical form.
      Json j = base::parseJsonOrThrow(*text);
      if (j.is_object()) {
        HomePlan plan = HomePlan::fromJson(j);
        std::string canonical = base::dumpJson(j);
        // Both sides have been parsed and dumped again, so a copy that differs in whitespace alone
        // counts as the same and causes no revision or write.
        if (canonical != state().canonical) {
          adoptJson(j, std::move(plan), std::move(canonical), false);
          adopted = true;
        }
      }
    } catch (const std::exception&) {
      // A site copy that breaks the format keeps the line-up in force, silently.
    }
    if (adopted) {
      homePlanRevision().set(homePlanRevision().get() + 1);
      co_await writeSaved(*text);
    }
  }
  // After a reset the state may hold another refresh's event, which must not be cleared here.
  if (state().inFlight == done) state().inFlight.reset();
  done->set();
}

}  // namespace

std::string homePlanUrl() {
  std::string base = api().base();
  constexpr std::string_view svc = "/svc";
  if (base.size() >= svc.size() && base.compare(base.size() - svc.size(), svc.size(), svc) == 0)
    base.resize(base.size() - svc.size());
  return base + "/home-plan.json";
}

std::optional<std::string> savedHomePlanPath() {
  auto dir = AppStorage::supportDir("home");
  if (!dir) return std::nullopt;
  return (*dir / "home_plan.json").string();
}

base::Value<int>& homePlanRevision() {
  static base::Value<int> revision{0};
  return revision;
}

std::shared_ptr<const HomePlan> homePlanInForce() { return state().plan; }

base::Task<std::shared_ptr<const HomePlan>> loadHomePlan() {
  if (state().plan) co_return state().plan;
  std::optional<std::string> saved;
  if (auto path = savedHomePlanPath()) saved = co_await readFileText(*path);
  // Another caller may have adopted a line-up while this one waited for the file, so the state is
  // checked again after each read.
  if (state().plan) co_return state().plan;
  if (saved && adopt(*saved, false)) {
    // Spawned, not awaited: the caller gets the saved copy at once, and a differing site copy
    // shows later through the revision.
    base::spawn(refreshHomePlan());
    co_return state().plan;
  }
  auto builtIn = co_await readFileText(ui::assetRoot() + "/home_plan.json");
  if (state().plan) co_return state().plan;
  if (!builtIn) throw std::runtime_error("home plan: built-in copy unreadable");
  // Strict, so a malformed built-in copy throws to the caller before the refresh is spawned.
  adopt(*builtIn, true);
  base::spawn(refreshHomePlan());
  co_return state().plan;
}

// One refresh runs at a time. Once one has started, an unforced call waits for it if it is still
// running and otherwise returns at once.
base::Task<void> refreshHomePlan(bool force) {
  PlanState& s = state();
  if (s.refreshStarted && !force) {
    if (auto running = s.inFlight) co_await running->wait();
    co_return;
  }
  s.refreshStarted = true;
  s.refreshAt = base::clock().nowMs();
  // A forced call made during a running fetch joins it instead of sending a second request.
  auto running = s.inFlight;
  if (!running) {
    // The event is stored before the spawn because runRefresh compares it with the state when it
    // ends.
    running = s.inFlight = std::make_shared<base::Event>();
    base::spawn(runRefresh(running));
  }
  co_await running->wait();
}

base::Task<void> refreshHomePlanIfStale() {
  const PlanState& s = state();
  if (!s.refreshStarted || base::clock().nowMs() - s.refreshAt >= kStaleMs) co_await refreshHomePlan(true);
}

void resetHomePlanForTest() {
  state() = PlanState{};
  homePlanRevision().set(0);
}

}  // namespace bl
