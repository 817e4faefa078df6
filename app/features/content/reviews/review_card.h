#pragma once
// One review on a title's page: the author, their stars, the text (behind a
// spoiler notice when flagged), the vote control, a share button and the
// reply thread with its own votes. Every vote shows at once and then takes the
// service's answer; a failed vote is put back.
//
//   ui::make<ReviewCard>(review, "Dune", ui::Key(review.id))

#include <cstdint>
#include <functional>
#include <string>

#include "features/content/data/reviews.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

// #8A5800 on a light background, #F2C14E on a dark one.
ui::Color premiumGold(ui::Color background);
// "[deleted]" for a removed reply, else its name trimmed, else "Someone".
std::string replyDisplayName(const ReviewReply& reply);
// "Reply", "1 reply", "3 replies".
std::string replyCountLabel(std::int64_t count);

class ReviewCard : public ui::StatefulView {
 public:
  ReviewCard(ReviewItem review, std::string title, ui::Key key = {})
      : StatefulView(std::move(key)), review(std::move(review)), title(std::move(title)) {}
  const ReviewItem review;
  const std::string title;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ReplyThread : public ui::StatefulView {
 public:
  ReplyThread(std::int64_t reviewId, std::function<void(std::int64_t)> onCount, ui::Key key = {})
      : StatefulView(std::move(key)), reviewId(reviewId), onCount(std::move(onCount)) {}
  const std::int64_t reviewId;
  const std::function<void(std::int64_t)> onCount;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
