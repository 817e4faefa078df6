#pragma once
// The page of one film or series. It asks for the detail, similar titles, the
// reviews with the viewer's own review, and the list membership at once, each
// filling its part as it answers; it warms the playback catalogue, looks for a
// free first episode, and starts a linked play place once. Every playback
// start from the page goes through it.
//
//   ui::make<ContentDetailScreen>(ContentDetailScreen::Args{.contentId = 42, .title = "Dune"})

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/event.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "base/observe/value.h"
#include "core/deep_links.h"
#include "features/content/data/content_detail.h"
#include "features/content/data/reviews.h"
#include "features/player/launch/free_episode.h"
#include "ui/view.h"

namespace bl {

class ContentDetailScreen : public ui::StatefulView {
 public:
  struct Args {
    std::optional<std::int64_t> contentId;
    std::optional<std::string> title;
    std::optional<std::string> backdropUrl;
    std::optional<WatchPlace> play;
  };
  explicit ContentDetailScreen(Args args, ui::Key key = {}) : StatefulView(std::move(key)), args(std::move(args)) {}
  const Args args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ContentDetailScreenState : public ui::State<ContentDetailScreen> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  // What the page knows (tests read it).
  const std::optional<ContentDetail>& detail() const { return _detail; }
  bool failed() const { return !_detail && _detailError; }
  bool streaming() const { return _streaming; }
  bool inLists() const { return _inLists; }
  const MyReviewState& myReview() const { return _myReview; }
  const std::optional<std::vector<ReviewItem>>& reviews() const { return _reviews; }
  const std::optional<std::vector<SimilarItem>>& similar() const { return _similar; }
  bool linkedPlayStarted() const { return _linkedPlayStarted; }

 private:
  std::optional<std::int64_t> id() const;
  // Static, and the guard read first: a member call on a state already freed is itself undefined.
  static bool alive(const base::AliveGuard& guard, const ContentDetailScreenState* s) {
    return bool(guard) && s->mounted();
  }
  bool freeHere() const;
  bool reviewsCollapsed() const;
  std::optional<std::vector<ReviewItem>> visibleReviews() const;
  std::vector<ReviewItem> mapReviews(const std::vector<ApiReview>& items, const MyReviewState& mine) const;

  void load();
  base::Task<> loadDetail(std::int64_t id);
  void warmStreamCatalogue(const ContentDetail& d);
  base::Task<> loadFree(ContentDetail d);
  base::Task<> loadSimilar(std::int64_t id);
  base::Task<> loadReviews(std::int64_t id);
  base::Task<> loadMoreReviews(std::int64_t id);
  base::Task<> loadListMembership(std::int64_t id);
  base::Task<> editLists(std::int64_t id);
  void showMoreReviews();
  void setReviewSort(ReviewSort sort);
  void onCatalogue();
  void onViewer();
  void retryDetail();
  base::Task<> stream(ContentDetail d);
  base::Task<> streamEpisode(ContentDetail d, std::string seasonKey, std::int64_t index);
  base::Task<> playLinked(ContentDetail d, WatchPlace place);

  ui::Ref picture(bool stage);
  ui::Ref body(bool stage);

  std::optional<ContentDetail> _detail;
  std::exception_ptr _detailError;
  std::optional<std::vector<SimilarItem>> _similar;
  std::optional<std::vector<ReviewItem>> _reviews;
  std::optional<RatingSummary> _summary;
  MyReviewState _myReview;
  ReviewSort _reviewSort = ReviewSort::top;
  bool _reviewsHasMore = false;
  bool _loadingMoreReviews = false;
  bool _reviewsExpanded = false;
  bool _animateReviews = false;
  int _reviewsGeneration = 0;
  bool _streaming = false;
  std::optional<FreePlace> _free;
  base::Event _freeLoaded;
  bool _catalogueWarmed = false;
  bool _inLists = false;
  base::Value<int> _streamTaps{0};
  bool _linkedPlayStarted = false;
  // The viewer the page's own answers belong to.
  std::optional<std::string> _viewer;
  base::Subscription _catalogue, _auth, _premium;
  base::AliveFlag _alive;
};

}  // namespace bl
