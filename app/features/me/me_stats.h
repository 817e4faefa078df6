#pragma once
// The Me screen's Stats tab: milestones, ratings, rhythm, genres with countries
// and languages, cast, directors, content types, decades, weekdays, watchlist
// growth, the taste fingerprint, top tags and picks for the viewer's taste.
// Milestones and picks are loaded once per showing of the tab.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/me/data/me_api.h"
#include "features/me/stats_charts.h"
#include "ui/view.h"

namespace bl {

// The four content-type bars: "63% · 120" of the whole, other types counted in the whole only.
std::vector<StatBar> contentTypeBars(const std::vector<StatPair>& byType);
// Mon..Sun; every day at the peak (when the peak is at least 1) highlighted.
std::vector<StatColumn> weekColumns(const std::vector<StatPair>& byWeekday);
// One column a pair, else the last twelve months of the local clock at 0, oldest first.
std::vector<StatColumn> monthColumns(const std::vector<StatPair>& pairs, std::int64_t nowWallMs);
// "avg · 3 ratings"; the average with one decimal.
std::string ratingsAverage(std::optional<double> avg);
std::string ratingsCountLine(std::int64_t count);
// A tag label inside a sentence: "Dark" gives "dark", "Sci-Fi" stays.
std::string inSentence(const std::string& label);
// Columns of the taste picks' grid for a width: at least 2.
int tastePickColumns(double width);

struct AppColors;
// Every card's icon and the group headings' icons rastered ahead.
void warmUpStatsIcons(const AppColors& c, double pixelRatio);

class MeStatsTab : public ui::StatefulView {
 public:
  explicit MeStatsTab(std::optional<MeStats> stats) : StatefulView(ui::Key("me-stats")), stats(std::move(stats)) {}
  const std::optional<MeStats> stats;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class MeStatsTabState : public ui::State<MeStatsTab> {
 public:
  void initState() override;
  // A new record, or new colours or words, builds every card afresh.
  void didUpdateView(const MeStatsTab& old) override;
  void didChangeDependencies() override;
  ui::Ref build(ui::Context& cx) override;

  const std::optional<std::vector<Milestone>>& milestones() const { return _milestones; }
  bool milestonesFailed() const { return _milestonesFailed; }
  int ringsShown() const { return _ringsShown; }

 private:
  enum Card : std::size_t {
    milestonesC,
    ratingsC,
    rhythmC,
    placesC,
    castC,
    directorsC,
    typesC,
    decadesC,
    weekC,
    growthC,
    fingerprintC,
    topTagsC,
    picksC,
    cardCount
  };
  struct CardLook {
    const IconData& icon;
    ui::Color accent;
  };
  static CardLook look(Card which, const AppColors& c);
  friend void warmUpStatsIcons(const AppColors& c, double pixelRatio);
  base::Task<> loadMilestones();
  base::Task<> loadTaste();
  ui::Ref milestonesCard(ui::Context& cx);
  ui::Ref ratingsCard(ui::Context& cx, const MeStats& s);
  ui::Ref peopleCard(ui::Context& cx, const std::vector<StatPerson>& people, Card which, bool& expanded,
                     const char* key);
  ui::Ref tastePicksCard(ui::Context& cx);

  // The cards in their order, each kept as built until what it shows changes, so a load or a
  // show-more builds and lays out its own card alone.
  ui::Ref card(Card which, const std::function<ui::Ref()>& make);
  // Changes the state behind one card and builds that card again.
  void change(Card which, const std::function<void()>& fn);
  std::array<ui::Ref, cardCount> _cards;
  // The first card comes with the tab (the milestones fill the first screen), the others one a
  // frame; a frame that an answer or a show-more has already given new work to brings no card
  // besides.
  void revealNextCard();
  std::size_t _cardsShown = 1;
  bool _changed = false, _revealing = false;

  std::optional<std::vector<Milestone>> _milestones;
  bool _milestonesFailed = false;
  int _ringsShown = 6;
  // The first answer's rings come two rows in its frame and the rest (skeletons meanwhile) in the
  // next, so no frame builds, lays out and paints the whole grid; later on, all that are shown.
  static constexpr int kFirstRings = 4;
  int _ringsReady = 0;
  bool ringsWaiting() const;
  // What the rings are drawn with, for rastering their arcs ahead.
  ui::Color _ringInk;
  double _pixelRatio = 1;
  std::optional<TastePicks> _taste;
  bool _tasteExpanded = false, _castExpanded = false, _directorsExpanded = false;
  base::AliveFlag _alive;
};

}  // namespace bl
