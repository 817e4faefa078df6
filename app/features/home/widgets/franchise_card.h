#pragma once
// The card of one franchise: on the left a shelf of fanned-out posters of its
// entries over a blurred backdrop, on the right its name, a line of facts
// (titles, years, average rating, votes), the viewer's progress through it when
// known, and a save toggle when the owner gives one. The owner decides what a
// tap and a save do; the card only shows the saved flag it is given.
//
//   ui::make<FranchiseCard>(FranchiseCardOptions{.franchise = franchiseItemOf(f), .onTap = open, .width = 320})

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/api/api_franchise.h"
#include "ui/view.h"

namespace bl {

struct FranchiseEntry {
  std::string title;
  std::string poster;
};

struct FranchiseItem {
  std::optional<std::int64_t> id;
  std::string name;
  std::string slug;
  std::int64_t titleCount = 0;
  std::vector<FranchiseEntry> entries;
  std::optional<std::int64_t> firstYear;
  std::optional<std::int64_t> lastYear;
  std::optional<double> avgRating;
  std::optional<std::int64_t> totalVotes;
};

FranchiseItem franchiseItemOf(const ApiFranchise& f);

struct FranchiseCardMetrics {
  static constexpr double kHeight = 132;
  static constexpr double kPosterWidth = 70;
  static constexpr double kPosterHeight = 104;
  // 132 without a width, else 0.4 of it within 132..190.
  static double shelfColumnFor(std::optional<double> cardWidth);
  static double shelfInnerFor(std::optional<double> cardWidth) { return shelfColumnFor(cardWidth) - 20; }
};

struct ShelfPlan {
  int shown = 1;
  double step = 0;
  bool operator==(const ShelfPlan&) const = default;
};
// How many of n posters fit a shelf of that inner width, and how far apart (at most a poster's width).
ShelfPlan shelfPlan(int entries, double innerWidth);

// "2001–2008", "2001", or none without a first year.
std::optional<std::string> franchiseYears(const FranchiseItem& f);
// The watched share in whole percent, 0..100; none without a count or without titles.
std::optional<int> franchiseProgress(const FranchiseItem& f, std::optional<std::int64_t> watched);

struct FranchiseCardOptions {
  FranchiseItem franchise;
  std::function<void()> onTap;
  std::optional<double> width;
  std::optional<std::int64_t> watched;
  bool saved = false;
  std::function<void()> onToggleSave;
};

class FranchiseCard : public ui::StatelessView {
 public:
  explicit FranchiseCard(FranchiseCardOptions o, ui::Key key = {}) : StatelessView(std::move(key)), o(std::move(o)) {}
  const FranchiseCardOptions o;
  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl
