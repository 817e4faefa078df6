#pragma once
// The Me tab: signed out, an invitation to sign in; signed in, one page of the
// hero, six headline figures, the tab track and the chosen tab (library,
// stats, subscription, settings). It loads the statistics, the first lists page
// and the recently watched titles, and keeps the figures in step with the
// viewer's marks between two statistics reads (MarkDeltas).
//
//   MeScreen::requestedTab().set(MeTab::settings);   // then bring the Me tab forward

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "base/observe/value.h"
#include "core/api/api_content.h"
#include "features/content/data/my_lists.h"
#include "features/me/data/mark_deltas.h"
#include "features/me/data/me_api.h"
#include "ui/view.h"

namespace bl {

enum class MeTab { library, stats, subscription, settings };
std::string meTabLabel(MeTab tab);

class MeScreen : public ui::StatefulView {
 public:
  MeScreen() : StatefulView(ui::Key("screen-me")) {}
  // How other parts ask for a tab; the screen takes the request and sets it back to none.
  static base::Value<std::optional<MeTab>>& requestedTab();
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The six headline figures, in their order.
struct MeFigures {
  std::int64_t watched = 0, thisYear = 0, watchlist = 0, liked = 0, lists = 0, reviews = 0;
  bool operator==(const MeFigures&) const = default;
};
MeFigures meFigures(const MeStats& stats, const MarkDeltas& deltas);

class MeScreenState : public ui::State<MeScreen> {
 public:
  void initState() override;
  // Warms the Stats tab's type once, in idle turns.
  void didChangeDependencies() override;
  void didUpdateView(const MeScreen& old) override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  MeTab tab() const { return _tab; }
  void select(MeTab tab);
  // The figures as shown; none while the statistics load.
  std::optional<MeFigures> figures() const;
  const std::optional<MeStats>& stats() const { return _stats; }
  const MarkDeltas& deltas() const { return _deltas; }
  // The three loads side by side; returns at once.
  void load();

 private:
  base::Task<> loadStats();
  base::Task<> loadLists();
  base::Task<> loadRecent();
  void onMarks();
  void onSignIn();
  void takeRequest();
  ui::Ref signedIn(ui::Context& cx);
  ui::Ref hero(ui::Context& cx);
  ui::Ref strip(ui::Context& cx, bool desktop);
  ui::Ref tabTrack(ui::Context& cx, bool desktop);
  ui::Ref tabContent(ui::Context& cx);
  ui::Ref tabView(ui::Context& cx);
  // Changes what the hero and the figures show; a tab switch alone keeps them as built.
  void changeShown(const std::function<void()>& fn = {});

  MeTab _tab = MeTab::library;
  std::optional<MeStats> _stats;
  std::shared_ptr<const MyListsPage> _lists;
  std::optional<std::vector<ApiContent>> _recent;
  MarkDeltas _deltas;
  base::Subscription _auth, _marks, _requests;
  bool _warmed = false;
  // The hero and the figures as last built, so a tab switch neither builds nor diffs them again.
  ui::Ref _head;
  base::AliveFlag _alive;
};

// A section's title in small capitals, with an optional action at its end.
ui::Ref MeSectionHeading(std::string title, std::string action = {}, std::function<void()> onAction = {});
ui::Ref SignedOutMe(std::function<void()> onSignIn);
// Nothing: no operation switches reader profiles.
ui::Ref ProfileSwitchBar();

}  // namespace bl
