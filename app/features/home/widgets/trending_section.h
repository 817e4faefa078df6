#pragma once
// The trending section: the home row's trending titles of today, or of the
// week or month picked in its tabs, ranked for the current content type.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/home/widgets/rail_controls.h"
#include "ui/view.h"

namespace bl {

using TrendingLists = std::map<std::string, std::vector<ApiContent>>;

struct TrendingSectionOptions {
  std::string title;
  // The home row's lists by type key (today's); none before the home answered.
  std::optional<TrendingLists> today;
  ContentTypeFilter typeFilter = ContentTypeFilter::all;
  // The see-all, with the window chosen ("day", "week" or "month").
  std::function<void(ui::Context&, const std::string& window, const std::vector<ApiContent>& shown)> onMore;
};

class TrendingSection : public ui::StatefulView {
 public:
  explicit TrendingSection(TrendingSectionOptions o, ui::Key key = ui::Key("row-trending"))
      : StatefulView(std::move(key)), o(std::move(o)) {}
  const TrendingSectionOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class TrendingSectionState : public ui::State<TrendingSection> {
 public:
  static constexpr const char* kWindows[] = {"day", "week", "month"};
  void initState() override { _byType = view().o.today; }
  void didUpdateView(const TrendingSection& old) override;
  ui::Ref build(ui::Context& cx) override;
  base::Task<> pickWindow(int index);
  int window() const { return _window; }
  std::vector<ApiContent> shown() const;

 private:
  int _window = 0;
  std::optional<TrendingLists> _byType;
  std::exception_ptr _failure;
  base::AliveFlag _alive;
};

}  // namespace bl
