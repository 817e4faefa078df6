#pragma once
// What one home tab shows on one day: the hero with its chips, the common rows
// (card rows, or markers other views fill) and the viewer's personal rows.
// Pure functions over the lists the home screen fetched; nothing waits.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/api/api_content.h"
#include "features/home/data/because_api.h"
#include "features/home/data/home_plan.h"
#include "features/home/data/home_viewer.h"

namespace bl {

using TitleList = std::vector<ApiContent>;
using SliceLists = std::map<std::string, TitleList>;
using IdSet = std::set<std::int64_t>;

struct PlanSources {
  std::map<std::string, SliceLists> trending;  // window to slice lists
  SliceLists latest;
  std::map<std::string, TitleList> watchTypes;  // sourceKey to titles
};

struct CardsRow {
  std::string id, title, tagline;
  PlanStyle style = PlanStyle::poster;
  TitleList items;
  PlanSource source;
  std::optional<std::string> slug;
  std::vector<std::string> tags;  // a taste tray's: its see-all browses them
};
struct SectionRow {
  std::string id, title, kind, tagline;  // kind: "trending" or "latest"
};
struct ContinueRow {
  std::string id, title;
};
struct RecommendationsRow {
  std::string id, title, tagline;
  PlanStyle style = PlanStyle::poster;
  std::int64_t limit = 0, min = 0;
  std::optional<std::string> shelf, filter;
};
struct BecauseRow {
  std::string id, title, tagline;
  PlanStyle style = PlanStyle::poster;
  std::int64_t limit = 0, min = 0, slot = 0;
};
struct TonightRow {
  std::string id, title;
};
using ResolvedRow = std::variant<CardsRow, SectionRow, ContinueRow, RecommendationsRow, BecauseRow, TonightRow>;

struct ResolvedHome {
  TitleList hero;
  std::vector<ResolvedRow> rows;
  std::vector<std::string> chips;
  std::optional<std::string> anchorRowId;
  IdSet anchorShown;
};

const std::string& rowIdOf(const ResolvedRow& row);

ResolvedHome resolveHomePlan(const HomePlan& plan, const std::string& tab, const PlanSources& sources, std::int64_t day,
                             const TitleList* pinnedHero, int utcHour, const IdSet* watched);

std::vector<PlanRow> personalRowsFor(const HomePlan& plan, const std::string& tab, const ViewerProfile& viewer,
                                     std::int64_t day);
bool audienceMatches(const PlanAudience& audience, const ViewerProfile& viewer);
std::vector<PlanRow> withoutCommonLists(const HomePlan& plan, const std::string& tab, const std::vector<PlanRow>& rows,
                                        std::int64_t day);
std::vector<CardsRow> pickPersonalRows(const HomePlan& plan, const std::vector<PlanRow>& candidates,
                                       const std::function<std::optional<CardsRow>(const PlanRow&)>& resolve);
std::optional<CardsRow> resolvePersonalRow(const PlanRow& row, const TitleList& candidates, const std::string& tab,
                                           IdSet& shown, std::int64_t day, const IdSet* watched);

// A because row from its tray: the tray's titles once each, those of the tab, at most the
// row's limit; none when fewer than its least. An empty title is the tray's label.
std::optional<CardsRow> resolveBecauseRow(const BecauseRow& row, const BecauseTray& tray, const std::string& tab);
// A recommendations row from its shelf: the titles of the row's filter and of the tab, at
// most its limit; none when fewer than its least.
std::optional<CardsRow> resolveRecommendationsRow(const RecommendationsRow& row, const TitleList& shelf,
                                                  const std::string& label, const std::optional<std::string>& reason,
                                                  const std::string& tab);

std::string fillName(const std::string& text, const std::optional<std::string>& fallback, const ViewerProfile& viewer);
std::string fillShelf(const std::string& text, const std::string& label, const std::optional<std::string>& reason);

TitleList itemsForSource(const PlanSource& source, const std::string& tab, const PlanSources& sources);
bool cardMatchesTab(const ApiContent& title, const std::string& key);
TitleList rotateDaily(const TitleList& list, std::int64_t day, const std::string& key);
TitleList rotateTail(const TitleList& list, std::int64_t day, const std::string& key);
TitleList withoutWatched(const TitleList& list, const IdSet* watched, std::int64_t least);

}  // namespace bl
