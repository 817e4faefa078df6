#pragma once
// The body of a title's page and its small views: the sections in their fixed
// order, the top bar, the title and plot with its read-more control, the meta
// row, the reviews frame, "More like this" and the error view.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "features/content/data/content_detail.h"
#include "features/content/data/reviews.h"
#include "features/content/detail_actions.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl {

// Whether text needs more than `lines` lines at that width.
bool proseOverflows(int lines, const ui::TextStyle& style, const std::string& text, double textScale, double width);

struct DetailValues {
  ContentDetail detail;
  bool stage = false;
  std::optional<std::vector<SimilarItem>> similar;
  std::optional<std::vector<ReviewItem>> reviews;
  int loadedReviewCount = 0;
  std::optional<RatingSummary> summary;
  MyReviewState myReview;
  ReviewSort reviewSort = ReviewSort::top;
  bool showMoreReviews = false;
  bool loadingMoreReviews = false;
  bool animateReviews = false;
  bool streaming = false;
  bool inLists = false;
  std::optional<std::string> freeLabel;
  std::optional<std::pair<std::int64_t, std::int64_t>> freeEpisode;
};

struct DetailActionsIn {
  std::function<void()> onStream;
  std::function<base::Task<>(std::string seasonKey, std::int64_t episodeIndex)> onStreamEpisode;
  std::function<void()> onEditLists;
  std::function<void()> onReloadReviews;
  std::function<void(ReviewSort)> onSortReviews;
  std::function<void()> onShowMoreReviews;
  std::function<void()> onReviewsResized;
};

ui::Ref DetailSections(DetailValues values, DetailActionsIn actions);
ui::Ref DetailTopBar();
ui::Ref DetailError(std::function<void()> onRetry);
ui::Ref MetaRow(const ContentDetail& detail);
ui::Ref MoreLikeThis(std::optional<std::vector<SimilarItem>> similar);

class TitleAndPlot : public ui::StatefulView {
 public:
  TitleAndPlot(std::string title, std::string plot, double titleSize, double width)
      : title(std::move(title)), plot(std::move(plot)), titleSize(titleSize), width(width) {}
  const std::string title, plot;
  const double titleSize, width;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
