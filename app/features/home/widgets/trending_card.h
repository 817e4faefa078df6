#pragma once
// The ranked card of the trending section: a wide picture with the title's
// save, watched and download buttons, and along its bottom the striped rank,
// the pin tag, the title and its rating and year.
//
//   ui::make<TrendingCard>(trendingItemOf(title, 3), 280, [&] { open(title); })

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

struct TrendingItem {
  int rank = 1;
  std::string title;
  double rating = 0;
  int year = 0;
  // The backdrop, else the poster.
  std::string picture;
  std::int64_t contentId = 0;
  std::string contentType;
  std::optional<std::string> pinLabel;
};

TrendingItem trendingItemOf(const ApiContent& title, int rank);
// "7.5 · 2019": always the rating with one decimal and the year, 0 for either when unknown.
std::string trendingFacts(const TrendingItem& item);

class TrendingCard : public ui::StatelessView {
 public:
  TrendingCard(TrendingItem item, double width, std::function<void()> onTap)
      : StatelessView(ui::Key("trending-card-" + std::to_string(item.contentId))),
        item(std::move(item)),
        width(width),
        onTap(std::move(onTap)) {}
  const TrendingItem item;
  const double width;
  const std::function<void()> onTap;
  ui::Ref build(ui::Context& cx) const override;
};

}  // namespace bl
