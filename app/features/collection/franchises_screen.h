#pragma once
// Every franchise of the catalogue as a grid of cards, with a text filter,
// five orders (the default a shuffle that holds for one UTC day) and, for a
// signed-in viewer, saved marks and watched counts.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "features/home/widgets/franchise_card.h"
#include "ui/view.h"

namespace bl {

struct FranchisesOptions {
  // Lead the featured order, in this order.
  std::vector<std::string> pinnedSlugs;
  bool showBack = false;
  std::function<void()> onLists;
};

class FranchisesScreen : public ui::StatefulView {
 public:
  explicit FranchisesScreen(FranchisesOptions o, ui::Key key = ui::Key("franchises-screen"))
      : StatefulView(std::move(key)), o(std::move(o)) {}
  const FranchisesOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// One franchise card and the description from the same answer.
struct FranchiseRow {
  FranchiseItem item;
  std::optional<std::string> description;
};

// 32-bit FNV-1a over UTF-16 code units.
std::uint32_t franchiseHashSeed(const std::string& text);
// The seed of the UTC day of `ms` (milliseconds since the epoch).
std::uint32_t franchiseDaySeed(std::int64_t ms);
// Fisher–Yates driven by mulberry32; the input stays as it is.
template <typename T>
std::vector<T> seededShuffle(const std::vector<T>& items, std::uint32_t seed);
std::vector<std::size_t> seededOrder(std::size_t n, std::uint32_t seed);

template <typename T>
std::vector<T> seededShuffle(const std::vector<T>& items, std::uint32_t seed) {
  std::vector<T> out;
  out.reserve(items.size());
  for (std::size_t i : seededOrder(items.size(), seed)) out.push_back(items[i]);
  return out;
}

// The filter and the order applied to the shown franchises.
std::vector<FranchiseRow> franchiseResults(const std::vector<FranchiseRow>& items, const std::string& query,
                                           const std::string& order, std::uint32_t seed,
                                           const std::vector<std::string>& pinnedSlugs);

class FranchisesScreenState : public ui::State<FranchisesScreen> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  base::Task<> toggleSave(FranchiseItem f);
  std::vector<FranchiseRow> results();
  const std::optional<std::set<std::int64_t>>& saved() const { return _saved; }
  void setOrder(std::string order) {
    setState([&] { _order = std::move(order); });
  }

 private:
  base::Task<> load();
  base::Task<> loadProgress();
  base::Task<> loadSaved();
  base::Task<> open(FranchiseItem f);
  std::uint32_t rotationSeed();
  ui::Ref body(ui::Context& cx, const std::vector<FranchiseRow>& rows, double width);

  std::optional<std::vector<FranchiseRow>> _items;
  std::exception_ptr _error;
  std::optional<std::set<std::int64_t>> _saved;
  std::set<std::int64_t> _saving;
  // Ids tapped since the saved ids were last asked for: the read leaves their marks alone.
  std::set<std::int64_t> _tappedSinceRead;
  std::map<std::int64_t, std::int64_t> _progress;
  std::string _order = "featured";
  std::string _query;
  std::optional<std::uint32_t> _seed;
  base::Subscription _catalogue;
  base::AliveFlag _alive;
};

}  // namespace bl
