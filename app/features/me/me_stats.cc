/*
 * Turns viewing statistics into a column of cards, spreading the work over several frames. The
 * free functions shape counts into bars, columns and short texts, which the card builders lay out.
 * The state keeps one cached widget per card: a build reuses a filled slot, and whatever alters a
 * card's data has to empty its slot or the old card stays on screen. Two coroutines fetch
 * milestones and taste picks after the first frame, while a chain of frame callbacks uncovers one
 * more card, or the remaining rings, at a time. Milestones and picks arrive apart from the stats,
 * so their cards have their own rules for being shown.
 */
#include "features/me/me_stats.h"

#include <glib.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "base/async/clock.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/content_card.h"
#include "core/widgets/skeleton.h"
#include "features/collection/widgets/collection_toolbar.h"
#include "features/home/widgets/home_views.h"
#include "features/me/me_doors.h"
#include "features/me/me_icons.h"
#include "features/me/milestones.h"
#include "features/shell/desktop_shell.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/idle_work.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr ui::Color kAmber{0xFFE8A13A}, kRust{0xFFD2714E}, kSage{0xFF9BAA82}, kLilac{0xFFB49CC9},
    kSand{0xFFE4CFA6};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string lower(std::string s) {
  // The cast to unsigned char is required: std::tolower is undefined for a negative value other
  // than EOF, which a byte of UTF-8 text can be where char is signed.
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

ui::Ref fillsIn(ui::Context& cx, double top = 0) {
  return ui::Padding({.top = top}, ui::Text(tr("Fills in as you watch"),
                                            {.style = AppTypography::body(12, {.color = AppColors::of(cx).mutedText
                                                                                             .withOpacity(0.6)})}));
}

// Scales each count against the largest in the list, not against the sum: counts 8, 4 and 2 give
// fractions 1.0, 0.5 and 0.25.
std::vector<StatBar> bars(const std::vector<StatPair>& pairs) {
  // Starting at 1 keeps the division valid when every count is zero.
  std::int64_t scale = 1;
  for (const StatPair& p : pairs) scale = std::max(scale, p.count);
  std::vector<StatBar> out;
  for (const StatPair& p : pairs) out.push_back({p.label, double(p.count) / double(scale), std::to_string(p.count)});
  return out;
}

std::vector<StatColumn> columnsOf(const std::vector<StatPair>& pairs) {
  std::vector<StatColumn> out;
  for (const StatPair& p : pairs) out.push_back({p.label, p.count});
  return out;
}

ui::Ref barsOrFillsIn(ui::Context& cx, const std::vector<StatPair>& pairs, ui::Color color,
                      std::vector<ui::Color> gradient = {}) {
  if (pairs.empty()) return fillsIn(cx);
  return StatBarList(bars(pairs), color, std::move(gradient));
}

// Finds the shortest decimal text that reads back as the same double, so a rating shows no digits
// it doesn't need. Whole values take the integer path: 7.0 gives "7". For 7.3, one digit gives
// "7", which reads back differently, and two digits give "7.3", which matches and ends the loop.
// The search stops at 16 digits even if no text has matched.
std::string shortest(double v) {
  if (v == std::floor(v)) return std::to_string(static_cast<std::int64_t>(v));
  char text[32];
  for (int digits = 1; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

}  // namespace

// Gives four bars in a fixed order, with a zero bar for a type that is absent. Labels must match
// the upper-case keys exactly, and a label that occurs twice keeps its last count. With MOVIE 3
// and SERIES 1 the texts are "75% · 3", "25% · 1", "0% · 0" and "0% · 0".
std::vector<StatBar> contentTypeBars(const std::vector<StatPair>& byType) {
  std::map<std::string, std::int64_t> counts;
  for (const StatPair& p : byType) counts[p.label] = p.count;
  std::int64_t total = 0;
  // The total covers types outside the four as well, so the bars shown can add up to less than the
  // whole.
  for (const auto& [type, n] : counts) total += n;
  const std::pair<const char*, const char*> kinds[] = {
      {"MOVIE", "Movies"}, {"SERIES", "TV Shows"}, {"ANIME", "Anime"}, {"ASIAN", "Asian Drama"}};
  std::vector<StatBar> out;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::int64_t n = counts.contains(kinds[i].first) ? counts[kinds[i].first] : 0;
    // The zero check avoids a division by zero for an empty library, which then shows 0%
    // throughout.
    const double f = total ? double(n) / double(total) : 0;
    const std::int64_t pct = total ? std::llround(f * 100) : 0;
    // The colour goes by position, so the order of kinds and the order of kStatsPalette belong
    // together.
    out.push_back({kinds[i].second, f, std::to_string(pct) + "% · " + std::to_string(n), kStatsPalette[i]});
  }
  return out;
}

// Yields seven columns from Monday to Sunday whatever the order of the input, with 0 for a day
// that is absent. Labels must be the three-letter English names.
std::vector<StatColumn> weekColumns(const std::vector<StatPair>& byWeekday) {
  std::map<std::string, std::int64_t> counts;
  std::int64_t peak = 0;
  for (const StatPair& p : byWeekday) counts[p.label] = p.count;
  for (const auto& [day, n] : counts) peak = std::max(peak, n);
  std::vector<StatColumn> out;
  for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}) {
    const std::int64_t n = counts.contains(day) ? counts[day] : 0;
    // Each day that ties for the peak is marked: Mon 2, Sat 5, Sun 5 marks both Sat and Sun.
    // Requiring a peak of at least 1 leaves a week without watches unmarked, where otherwise all
    // seven zeros would equal the peak.
    out.push_back({day, n, peak >= 1 && n == peak});
  }
  return out;
}

// Pairs that hold data pass through in their given order and number. The clock matters only for an
// empty list, which becomes twelve zero columns ending with the current local month, so the chart
// keeps its axis.
std::vector<StatColumn> monthColumns(const std::vector<StatPair>& pairs, std::int64_t nowWallMs) {
  if (!pairs.empty()) return columnsOf(pairs);
  // GLib takes seconds, hence the division, and hands over a reference that is released below once
  // the month has been read.
  GDateTime* now = g_date_time_new_from_unix_local(nowWallMs / 1000);
  int month = g_date_time_get_month(now) - 1;
  g_date_time_unref(now);
  std::vector<StatColumn> out;
  // In C++ the remainder of a negative number is negative, so 12 is added before the second
  // remainder. In March month is 2: back 11 gives -9, then 3, which is "Apr", and back 0 gives
  // "Mar".
  for (int back = 11; back >= 0; --back) out.push_back({kMonths[((month - back) % 12 + 12) % 12], 0});
  return out;
}

// One decimal place; a missing average reads "0.0".
std::string ratingsAverage(std::optional<double> avg) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", avg.value_or(0));
  return text;
}

std::string ratingsCountLine(std::int64_t count) {
  return trf("avg · {0} {1}", {count, count == 1 ? "rating" : "ratings"});
}

// Lowers a translated label for use inside a line of text, but only if its first byte is the only
// part that lowering would change. "Slow burn" becomes "slow burn", while "LGBT" and "New York"
// have later capitals and stay as they are. A label of a single byte is left alone too.
std::string inSentence(const std::string& label) {
  const std::string t = tr(label);
  if (t.size() > 1 && lower(t.substr(1)) == t.substr(1)) return lower(t);
  return t;
}

// Fits columns at least 150 wide with gaps of 12: n columns need 162n - 12, which is solved for n
// here. A width of 474 gives 486 / 162 = 3 columns, and 473 gives 2. The minimum of 2 holds on
// narrow layouts, where the cells become narrower than 150.
int tastePickColumns(double width) { return std::max(2, static_cast<int>(std::floor((width + 12) / 162))); }

// Single source of each card's icon and accent, used both for drawing and for warming up, so the
// two agree. The theme is needed because some accents follow its ring colour. The picks card has
// no case of its own and takes the default.
MeStatsTabState::CardLook MeStatsTabState::look(Card which, const AppColors& c) {
  switch (which) {
    case milestonesC: return {MeIcons::trophy, c.ring};
    case ratingsC: return {MeIcons::star, c.ring};
    case rhythmC: return {MeIcons::clock, kAmber};
    case placesC: return {MeIcons::globe, kSage};
    case castC: return {MeIcons::person, kRust};
    case directorsC: return {MeIcons::film, kLilac};
    case typesC: return {MeIcons::grid, kAmber};
    case decadesC: return {MeIcons::calendar, kLilac};
    case weekC: return {MeIcons::calendar, kSage};
    case growthC: return {MeIcons::bookmark, kSand};
    case fingerprintC: return {MeIcons::tag, kSage};
    case topTagsC: return {MeIcons::tag, kRust};
    default: return {MeIcons::tag, kAmber};
  }
}

// Walks the Card values by casting an index, which relies on them running from 0 to cardCount
// without a gap.
void warmUpStatsIcons(const AppColors& c, double pixelRatio) {
  for (std::size_t i = 0; i < MeStatsTabState::cardCount; ++i) {
    const MeStatsTabState::CardLook l = MeStatsTabState::look(MeStatsTabState::Card(i), c);
    warmUpStatsCardIcon(l.icon, l.accent, pixelRatio);
  }
  // These are the icons of the three groups inside the places card; a group given another icon
  // there needs it here too.
  for (const IconData* icon : {&MeIcons::film, &MeIcons::globe, &MeIcons::tag})
    warmUpStatGroupIcon(*icon, c, pixelRatio);
}

std::unique_ptr<ui::StateBase> MeStatsTab::createState() const { return std::make_unique<MeStatsTabState>(); }

// Both loads start without waiting for the stats. The reveal starts here only if the stats are
// already present; otherwise didUpdateView starts it.
void MeStatsTabState::initState() {
  base::spawn(loadMilestones());
  base::spawn(loadTaste());
  if (view().stats) revealNextCard();
}

// Runs one step per frame and schedules itself again until all cards and rings are out. _revealing
// is true while a step is pending, and callers test it first so that two chains never run side by
// side.
void MeStatsTabState::revealNextCard() {
  _revealing = true;
  context().stage().scheduler().scheduleFrameCallback([this, alive = _alive.guard()](std::int64_t) {
    // The guard is tested before mounted(), since the state may be gone by the time the frame
    // comes and calling a member would then be invalid.
    if (!alive || !mounted()) return;
    // A change made since the last step already has a card to rebuild in this frame, so the step
    // is given up. The exchange clears the flag, and the next frame goes on.
    if (std::exchange(_changed, false)) {
      // The frame has its work already.
    } else if (ringsWaiting()) {
      // The maximum means no limit: rings uncovered later by "Show more" are drawn at once and
      // never wait again until the limit is lowered.
      setState([&] { _ringsReady = std::numeric_limits<int>::max(); });
      _cards[milestonesC] = nullptr;
    } else {
      // The count can pass the number of cards when an update starts the chain again after all are
      // shown; build also stops at the end of its list.
      setState([&] { ++_cardsShown; });
    }
    // The target is cardCount even if the milestones or picks card is absent, so a picks card that
    // arrives late still falls within the shown range.
    _revealing = _cardsShown < cardCount || ringsWaiting();
    if (_revealing) revealNextCard();
  });
}

// True while loaded milestones within the shown range are still drawn as skeletons. With 20
// milestones, 6 shown and 4 ready, 4 < 6 holds; before loading it is false.
bool MeStatsTabState::ringsWaiting() const {
  return _milestones && _ringsReady < std::min<int>(_ringsShown, static_cast<int>(_milestones->size()));
}

// New view data makes each cached card out of date, so all slots are emptied. A chain already
// under way is left to carry on rather than doubled.
void MeStatsTabState::didUpdateView(const MeStatsTab&) {
  _cards = {};
  if (view().stats && !_revealing) revealNextCard();
}

// The cached cards hold colours and other values read through the context, so they are made again
// when something inherited changes.
void MeStatsTabState::didChangeDependencies() { _cards = {}; }

// Runs make only when the slot is empty. Any state that make reads must therefore be altered
// through change(), or the slot emptied by hand, for the card to follow it.
ui::Ref MeStatsTabState::card(Card which, const std::function<ui::Ref()>& make) {
  if (!_cards[which]) _cards[which] = make();
  return _cards[which];
}

// Applies fn and empties just this card's slot, so the next build makes one card and reuses the
// others. Setting _changed tells the reveal chain to skip its next step.
void MeStatsTabState::change(Card which, const std::function<void()>& fn) {
  setState(fn);
  _cards[which] = nullptr;
  _changed = true;
}

// Waits for an idle turn, fetches, then waits for another one before drawing ring arcs. The state
// can be destroyed during any of these waits, so the guard is tested again before members are
// touched.
base::Task<> MeStatsTabState::loadMilestones() {
  auto alive = _alive.guard();
  // The requests go out after the frame that shows the tab, which has enough to do.
  auto after = ui::IdleWork::turn();
  co_await after;
  if (!alive || !mounted()) co_return;
  try {
    auto call = fetchMilestones();
    std::vector<Milestone> got = co_await call;
    // The arcs of the rings shown first are rastered in an idle turn, so the frame that shows them
    // lays them down.
    auto turn = ui::IdleWork::turn();
    co_await turn;
    if (!alive || !mounted()) co_return;
    // Warms only the rings within the shown range, using the ink and pixel ratio that build
    // stored. It has to come before got is moved into _milestones below.
    for (std::size_t i = 0; i < got.size() && i < std::size_t(_ringsShown); ++i)
      warmUpRingArc(_ringInk, got[i].pct, kStatsRingSize, _pixelRatio);
    change(milestonesC, [&] {
      _milestones = std::move(got);
      _ringsReady = kFirstRings;
    });
    // The chain may have ended before the answer came, with nothing left to uncover the rings
    // beyond the first ones. If it is still running, it finds them through ringsWaiting().
    if (view().stats && !_revealing) revealNextCard();
  } catch (...) {
    // The flag makes build leave the milestones card out altogether, so its skeletons don't stay
    // for good.
    if (alive && mounted()) change(milestonesC, [&] { _milestonesFailed = true; });
  }
}

// Follows the same pattern of waiting and testing the guard as loadMilestones. A failure leaves
// _taste empty, which is what build tests before adding the picks card.
base::Task<> MeStatsTabState::loadTaste() {
  auto alive = _alive.guard();
  auto after = ui::IdleWork::turn();
  co_await after;
  if (!alive || !mounted()) co_return;
  try {
    auto call = fetchTastePicks();
    TastePicks got = co_await call;
    if (alive && mounted()) change(picksC, [&] { _taste = std::move(got); });
  } catch (...) {
    // The picks card stays away.
  }
}

ui::Ref MeStatsTabState::milestonesCard(ui::Context& cx) {
  ui::Ref body = ui::LayoutBuilder([this](ui::Context& cx, const ui::Constraints& k) {
    // Two cells share the width with a gap of 16: a width of 400 gives cells of 192.
    const double cell = (k.maxWidth - 16) / 2;
    ui::Ref skeleton;
    ui::Refs rows;
    // Six placeholders stand in until the answer arrives, the same number as the first page of
    // rings.
    const int n = _milestones ? std::min<int>(_ringsShown, static_cast<int>(_milestones->size())) : 6;
    for (int start = 0; start < n; start += 2) {
      ui::Refs row;
      for (int i = start; i < start + 2; ++i) {
        if (i > start) row.push_back(ui::Gap(16));
        ui::Ref cellView;
        if (i >= n) {
          // With an odd count the last row keeps an empty second cell of full cell width.
          cellView = ui::Gap(0);
        } else if (!_milestones || i >= _ringsReady) {
          // One skeleton is made on first need and shared by all waiting cells.
          if (!skeleton) skeleton = MilestoneRingSkeleton(cx, cell);
          cellView = skeleton;
        } else {
          // A copy, because the tap handler outlives this pass and must not point into
          // _milestones.
          const Milestone m = (*_milestones)[i];
          cellView = MilestoneRing({.title = m.title,
                                    .subtitle = m.subtitle,
                                    .total = m.total,
                                    .watched = m.watched,
                                    .pct = m.pct,
                                    .onTap = [this, m] { openMilestone(context(), m); }});
        }
        row.push_back(ui::Sized({.width = cell}, cellView));
      }
      if (!rows.empty()) rows.push_back(ui::Gap(28));
      rows.push_back(ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row)));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
  });
  ui::Refs col = {body};
  // Zero before the answer, so no pill appears under the placeholders. With 20 milestones the
  // first pill reads 14 left; each tap adds 6, through 12 and 18 to 24, where the limit passes the
  // count and "Show less" returns it to 6.
  const int count = _milestones ? static_cast<int>(_milestones->size()) : 0;
  // The pill comes with the last rings, so the answer's frame changes only the cells.
  if (_ringsShown < count && !ringsWaiting()) {
    col.push_back(ui::Gap(20));
    col.push_back(ShowMoreButton(trf("Show more ({0} left)", {count - _ringsShown}),
                                 [this] { change(milestonesC, [&] { _ringsShown += 6; }); }, "rings-more"));
  } else if (_ringsShown > 6) {
    col.push_back(ui::Gap(20));
    col.push_back(
        ShowMoreButton(tr("Show less"), [this] { change(milestonesC, [&] { _ringsShown = 6; }); }, "rings-less"));
  }
  return StatsCard({.title = tr("Milestones"),
                    .subtitle = trf("How far you've made it through the canon — {0} a ring to see the films",
                                    {lower(DesktopShell::tap(cx))}),
                    .icon = look(milestonesC, AppColors::of(cx)).icon,
                    .accent = look(milestonesC, AppColors::of(cx)).accent,
                    .body = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col))});
}

ui::Ref MeStatsTabState::ratingsCard(ui::Context& cx, const MeStats& s) {
  const AppColors& c = AppColors::of(cx);
  static const char* kHalves[] = {"½", "1", "1½", "2", "2½", "3", "3½", "4", "4½", "5"};
  std::vector<StatColumn> cols;
  // Index 0 holds half a star and index 9 five stars. A distribution shorter than ten is filled up
  // with zeros, so the axis stays complete.
  for (std::size_t i = 0; i < 10; ++i) cols.push_back({kHalves[i], i < s.distribution.size() ? s.distribution[i] : 0});
  // Stays null without ratings, so no average of 0.0 is shown; the empty columns and a hint appear
  // instead.
  ui::Ref headline;
  if (s.ratingCount > 0)
    headline = ui::Row({.crossAxis = ui::CrossAxisAlignment::end},
                       {ui::Text(ratingsAverage(s.avgStars), {.style = AppTypography::head(30, {.color = c.ring})}),
                        ui::Gap(8),
                        ui::Text(ratingsCountLine(s.ratingCount),
                                 {.style = AppTypography::body(12.5, {.color = c.mutedText})})});
  ui::Refs body = {StatColumns(cols, kAmber, 160)};
  if (s.ratingCount == 0) body.push_back(fillsIn(cx, 12));
  return StatsCard({.title = tr("Your ratings"),
                    .subtitle = tr("How you score what you watch"),
                    .icon = look(ratingsC, c).icon,
                    .accent = look(ratingsC, c).accent,
                    .headline = headline,
                    .body = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(body))});
}

// Shows the first ten people until expanded. The tap handler keeps a reference to expanded, so the
// caller must pass a flag that lives as long as the card; build passes members of this state. The
// argument which must name the slot that holds this body, or the toggle would empty the wrong one.
ui::Ref MeStatsTabState::peopleCard(ui::Context& cx, const std::vector<StatPerson>& people, Card which,
                                    bool& expanded, const char* key) {
  if (people.empty()) return fillsIn(cx);
  std::vector<StatPersonCell> cells;
  for (std::size_t i = 0; i < people.size() && (expanded || i < 10); ++i)
    cells.push_back({people[i].count, people[i].id, people[i].name, people[i].photo});
  ui::Refs col = {StatPersonGrid(std::move(cells), [this](std::int64_t id, std::string name,
                                                         std::optional<std::string> photo) {
    ui::NavigatorState* nav = ShellNavigator::of(context());
    // Without a navigator the tap does nothing.
    if (!nav) return;
    // The page is made once per tap, and the route's builder returns that same page each time it
    // runs.
    ui::Ref page = ShellLinks::personScreen(id, name, photo, {}, std::nullopt);
    base::spawn(nav->push(ui::pageRoute({.settings = {.name = "person"},
                                         .builder = [page](ui::Context&) { return page; }})));
  })};
  if (people.size() > 10) {
    col.push_back(ui::Gap(18));
    col.push_back(ShowMoreButton(expanded ? tr("Show less") : tr("Show more"),
                                 [this, which, &expanded] { change(which, [&] { expanded = !expanded; }); }, key));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

// Needs _taste to hold a value, since it is read without a test; build calls this only when there
// are items.
ui::Ref MeStatsTabState::tastePicksCard(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs chips;
  for (std::size_t i = 0; i < _taste->tags.size() && i < 8; ++i) {
    // Copied so that the tap handler owns its slug.
    const std::string slug = _taste->tags[i].slug;
    chips.push_back(ToolbarChip({.label = tr(_taste->tags[i].label),
                                 .onTap = [this, slug] { MeDoors::openTags(context(), slug); }}));
  }
  ui::Ref grid = ui::LayoutBuilder([this, &c](ui::Context& cx, const ui::Constraints& k) {
    const int columns = tastePickColumns(k.maxWidth);
    // Shares what the gaps leave over: 474 wide with 3 columns gives (474 - 24) / 3 = 150.
    const double width = (k.maxWidth - (columns - 1) * 12) / columns;
    // Three full rows until expanded, so the limit follows the width: 3 columns show 9 picks, and
    // 5 columns show 15.
    const std::size_t shown = _tasteExpanded ? _taste->items.size()
                                             : std::min<std::size_t>(_taste->items.size(), columns * 3);
    ui::Refs rows;
    for (std::size_t start = 0; start < shown; start += columns) {
      ui::Refs row;
      for (std::size_t i = start; i < start + columns; ++i) {
        if (i > start) row.push_back(ui::Gap(12));
        // An incomplete last row is filled with gaps of cell width, so it spans the same width as
        // the others.
        if (i >= shown) {
          row.push_back(ui::Gap(width));
          continue;
        }
        const TastePick& p = _taste->items[i];
        const ApiContent& t = p.content;
        const std::int64_t id = t.contentId;
        const int year = t.year();
        // Unknown values are passed as absent rather than as blanks: an empty poster, a missing
        // runtime and a year of 0 or less become nullopt, and a missing rating becomes empty text.
        ui::Refs cell = {ui::make<ContentCard>(ContentCard::Fields{
            .title = t.title,
            .poster = t.poster.empty() ? std::nullopt : std::optional(t.poster),
            .width = width,
            .contentId = id,
            .contentType = t.contentType,
            .runtimeMinutes = t.runtimeMinutes ? std::optional<int>(static_cast<int>(*t.runtimeMinutes)) : std::nullopt,
            .rating = t.meanRating ? shortest(*t.meanRating) : "",
            .year = year > 0 ? std::optional<int>(year) : std::nullopt,
            .onTap = [&cx, id] { openContentDetail(cx, id); }})};
        if (!p.why.empty()) {
          std::string why;
          // Joins the reasons with a dot, adding the separator only once why has text.
          for (const std::string& w : p.why) why += (why.empty() ? "" : " · ") + inSentence(w);
          cell.push_back(ui::Gap(6));
          cell.push_back(ui::Text(why, {.style = AppTypography::body(11.5, {.color = c.mutedText}),
                                        .maxLines = 2,
                                        .overflow = ui::TextOverflow::ellipsis}));
        }
        row.push_back(ui::Sized({.width = width},
                                ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(cell))));
      }
      if (!rows.empty()) rows.push_back(ui::Gap(16));
      rows.push_back(ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row)));
    }
    // Expanding makes shown equal to the item count, so the pill then disappears; there is no way
    // back to three rows from this card.
    if (shown < _taste->items.size()) {
      rows.push_back(ui::Gap(20));
      rows.push_back(ShowMoreButton(trf("Show more ({0} left)", {_taste->items.size() - shown}),
                                    [this] { change(picksC, [&] { _tasteExpanded = true; }); }, "taste-more"));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
  });
  return StatsCard({.title = tr("Picked for your taste"),
                    .subtitle = tr("From the tags you watch more than most"),
                    .icon = look(picksC, c).icon,
                    .accent = look(picksC, c).accent,
                    .body = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                       {ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)), ui::Gap(18),
                                        grid})});
}

// Obtains every card on each build, from its slot or newly made, but attaches only the first
// _cardsShown to the column. The order of the pushes is the order on the page.
ui::Ref MeStatsTabState::build(ui::Context& cx) {
  // Kept for loadMilestones, which warms the arcs outside a build and needs the ink drawn with.
  _ringInk = AppColors::of(cx).ring;
  // Read without depending on the window: a resize builds no card again.
  if (const auto* media = cx.find<ui::MediaQuery>()) _pixelRatio = media->data.devicePixelRatio;
  if (!view().stats)
    return ui::make<SkeletonShimmer>(ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch},
        {ui::make<Skeleton>(std::nullopt, 240, 24), ui::Gap(20), ui::make<Skeleton>(std::nullopt, 220, 24),
         ui::Gap(20), ui::make<Skeleton>(std::nullopt, 220, 24)}));
  const MeStats& s = *view().stats;
  // Reaches the month charts only when their slots are empty, so a cached chart keeps its months
  // until it is made again.
  const std::int64_t now = base::clock().wallMs();
  auto statsCard = [&cx](std::string title, std::string subtitle, Card which, ui::Ref body) {
    const CardLook l = look(which, AppColors::of(cx));
    return StatsCard({.title = std::move(title), .subtitle = std::move(subtitle), .icon = l.icon, .accent = l.accent,
                      .body = std::move(body)});
  };
  // One labelled block of the places card, with the hint in place of bars when its list is empty.
  auto group = [&cx](const char* label, const IconData& icon, const std::vector<StatPair>& pairs, ui::Color color) {
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {StatGroupLabel(tr(label), icon), ui::Gap(14), barsOrFillsIn(cx, pairs, color)});
  };
  ui::Refs cards;
  if (!_milestonesFailed) cards.push_back(card(milestonesC, [&] { return milestonesCard(cx); }));
  cards.push_back(card(ratingsC, [&] { return ratingsCard(cx, s); }));
  cards.push_back(card(rhythmC, [&] {
    // An empty history still draws twelve zero months here, unlike the bar cards, which fall back
    // to the hint.
    return statsCard(tr("Your watching rhythm"), tr("Titles watched · last 12 months"), rhythmC,
                     StatColumns(monthColumns(s.overTime, now), kAmber, 170));
  }));
  cards.push_back(card(placesC, [&] {
    return statsCard(tr("Genres · Countries · Languages"), tr("Most watched across your library"), placesC,
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                {group("Genres", MeIcons::film, s.topGenres, kAmber), ui::Gap(26),
                                 group("Countries", MeIcons::globe, s.topCountries, kSage), ui::Gap(26),
                                 group("Languages", MeIcons::tag, s.topLanguages, kLilac)}));
  }));
  cards.push_back(card(castC, [&] {
    return statsCard(tr("Cast you watch most"), tr("Ranked by films you have watched"), castC,
                     peopleCard(cx, s.topActors, castC, _castExpanded, "cast-more"));
  }));
  cards.push_back(card(directorsC, [&] {
    return statsCard(tr("Directors you watch most"), tr("Ranked by films you have watched"), directorsC,
                     peopleCard(cx, s.topDirectors, directorsC, _directorsExpanded, "directors-more"));
  }));
  cards.push_back(card(typesC, [&] {
    return statsCard(tr("What you watch"), tr("By content type"), typesC,
                     StatBarList(contentTypeBars(s.byType), kAmber));
  }));
  cards.push_back(card(decadesC, [&] {
    return statsCard(tr("Across the decades"), tr("Films by era"), decadesC,
                     s.byDecade.empty() ? fillsIn(cx) : StatColumns(columnsOf(s.byDecade), kLilac, 150));
  }));
  cards.push_back(card(weekC, [&] {
    return statsCard(tr("Your week"), tr("Watches by weekday"), weekC,
                     StatColumns(weekColumns(s.byWeekday), kSage, 150, true));
  }));
  cards.push_back(card(growthC, [&] {
    return statsCard(tr("Watchlist growth"), tr("Titles saved · last 12 months"), growthC,
                     StatColumns(monthColumns(s.watchlistGrowth, now), kSand, 140, true));
  }));
  cards.push_back(card(fingerprintC, [&] {
    return statsCard(tr("Your taste fingerprint"), tr("The themes that recur across what you watch"), fingerprintC, barsOrFillsIn(cx, s.tasteTags, kSage, {kSage, kLilac}));
  }));
  cards.push_back(card(topTagsC, [&] {
    return statsCard(tr("Top tags"), tr("Advanced tags across your watched titles"), topTagsC,
                     barsOrFillsIn(cx, s.topTags, kRust, {kAmber, kRust}));
  }));
  // The picks come last, so their late arrival doesn't shift the cards above.
  if (_taste && !_taste->items.empty()) cards.push_back(card(picksC, [&] { return tastePicksCard(cx); }));
  ui::Refs col;
  // Bounded by both numbers, since the milestones or picks card may be absent. The first card gets
  // no top padding.
  for (std::size_t i = 0; i < cards.size() && i < _cardsShown; ++i)
    col.push_back(i ? ui::Padding({.top = 20}, cards[i]) : cards[i]);
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col));
}

}  // namespace bl
