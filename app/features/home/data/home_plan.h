#pragma once
// The home line-up: which hero, rows, personal rows and closing card the home
// shows, read leniently from "home-plan.json" at the service's site root.
// One process-wide line-up is in force: the saved copy, else the built-in
// asset, replaced by the site's copy when that differs.
//
//   std::shared_ptr<const HomePlan> plan = co_await loadHomePlan();
//   auto rows = activeRowsFor(*plan, "all", addisDayNumber(base::clock().wallMs()));

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/value.h"

namespace bl {

enum class PlanSourceKind { trending, latest, watchType, continueWatching, recommendations, because, tonight };
enum class PlanStyle { poster, backdrop, top10, spotlight, section };

// A JSON number that is finite and at least 0 gives its floor; anything else the default.
std::int64_t planCount(const base::Json* value, std::int64_t fallback);

struct PlanSource {
  PlanSourceKind kind = PlanSourceKind::trending;
  std::optional<std::string> window;  // trending only
  std::optional<std::string> slug;    // watch types only
  std::optional<std::string> filter;
  std::map<std::string, std::string> params;
  std::optional<std::string> asianType;
  std::optional<std::string> shelf;
  std::int64_t slot = 0;

  static std::optional<PlanSource> fromJson(const base::Json& j);
};

struct PlanAudience {
  std::optional<bool> signedIn;
  std::optional<std::string> gender;
  std::optional<std::string> affinity;
  std::optional<std::string> genre;

  static PlanAudience fromJson(const base::Json& j);
};

struct PlanAlternate {
  std::string title;
  std::string tagline;
  PlanSource source;
};

struct PlanRow {
  std::string id;
  std::string title;
  std::optional<std::string> titleFallback;
  std::string tagline;
  PlanStyle style = PlanStyle::poster;
  PlanSource source;
  std::int64_t limit = 20;
  std::int64_t min = 6;
  std::optional<std::string> rotateAsWritten;
  std::optional<PlanAudience> audience;
  std::vector<PlanAlternate> alternates;
  std::optional<std::vector<std::string>> days;  // none: every day

  // The effective rotation: "daily", "tail" or "none".
  std::string rotate() const;

  static std::optional<PlanRow> fromJson(const base::Json& j);
};

struct HeroEnsure {
  std::string type;
  std::int64_t within = 0;
  std::int64_t count = 1;
};

struct HomePlanHero {
  PlanSource source;
  std::int64_t count = 6;
  std::int64_t rotateSeconds = 0;
  std::optional<std::string> fallbackWindow;
  std::int64_t fallbackBeforeUtcHour = 0;
  std::optional<HeroEnsure> ensure;
  std::optional<std::string> mix;
};

struct PlanPersonal {
  std::optional<std::string> afterRowId;
  std::vector<std::string> afterRowIds;
  std::int64_t max = 3;
  std::int64_t maxRecommendations = 2;

  std::vector<std::string> anchors() const;
};

struct PlanClosing {
  std::string title;
  std::string tagline;
};

struct HomePlan {
  HomePlanHero hero;
  std::map<std::string, std::vector<PlanRow>> tabs;
  PlanPersonal personal;
  std::optional<PlanClosing> closing;

  // Throws std::runtime_error "home plan: no hero" / "home plan: no tabs.all".
  static HomePlan fromJson(const base::Json& j);
  // The line-up the home uses when not even the built-in copy reads.
  static HomePlan minimal();

  const std::vector<PlanRow>& rowsFor(const std::string& tab) const;
  std::vector<std::string> extraTrendingWindows(const std::string& tab) const;
};

// The day in East Africa Time (UTC+3) of a moment in ms since 1970 UTC; day 0 is a Thursday.
std::int64_t addisDayNumber(std::int64_t wallMs);
// "mon" .. "sun" of a day number.
std::string weekdayOf(std::int64_t day);

PlanRow activeVersion(const PlanRow& row, std::size_t index, std::int64_t day);
std::vector<PlanRow> activeRowsFor(const HomePlan& plan, const std::string& tab, std::int64_t day);

// The identity of a watch-type request: slug, then "?k=v&..." sorted by key.
std::string sourceKey(const PlanSource& source);

struct WatchTypeRequest {
  std::string key;
  std::map<std::string, std::string> params;
  std::string slug;
};
std::vector<WatchTypeRequest> planWatchTypeRequests(const HomePlan& plan, const std::string& tab, std::int64_t day);

// --- the line-up in force ---

// The site's copy: the service base without its trailing "/svc", then "/home-plan.json".
std::string homePlanUrl();
base::Task<std::shared_ptr<const HomePlan>> loadHomePlan();
base::Task<void> refreshHomePlan(bool force = false);
base::Task<void> refreshHomePlanIfStale();
// Rises by one each time a site copy replaces the line-up in force.
base::Value<int>& homePlanRevision();
// The line-up in force now, or none.
std::shared_ptr<const HomePlan> homePlanInForce();

// The saved copy's path (none without a support folder).
std::optional<std::string> savedHomePlanPath();
// The user agent of the site fetch.
extern const char* const kHomePlanUserAgent;

void resetHomePlanForTest();

}  // namespace bl
