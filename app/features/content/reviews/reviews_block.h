#pragma once
// The body of a title's reviews section: the rating summary, the viewer's
// star rating, the composer of their written review, the sort tabs, the
// review cards and "Show more". It keeps no list of reviews: the page hands
// them in and reloads, sorts and pages on its callbacks; the block writes only
// the viewer's rating and review.
//
//   ui::make<ReviewsBlock>(ReviewsBlock::Args{.contentId = 42, .reviews = shown, .onReload = reload, ...})

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/content/data/reviews.h"
#include "ui/view.h"

namespace bl {

class ReviewsBlock : public ui::StatefulView {
 public:
  struct Args {
    std::int64_t contentId = 0;
    std::string title;
    std::optional<RatingSummary> summary;
    std::vector<ReviewItem> reviews;
    MyReviewState myReview;
    ReviewSort sort = ReviewSort::top;
    bool showMore = false;
    bool loadingMore = false;
    std::function<void()> onReload;
    std::function<void(ReviewSort)> onSort;
    std::function<void()> onShowMore;
  };
  explicit ReviewsBlock(Args args, ui::Key key = {}) : StatefulView(std::move(key)), args(std::move(args)) {}
  const Args args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The height of a histogram column for an entry beside the largest entry.
double histogramBarHeight(std::int64_t entry, std::int64_t largest);

}  // namespace bl
