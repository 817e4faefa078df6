/*
 * Builds the body of a title's reviews section and writes the viewer's own rating and review
 * through ReviewApi. ReviewsBlockState lays out what the page passes in its Args and keeps just
 * the shown rating and a busy flag, while ComposerState keeps the draft text, the spoiler choice
 * and its own posting flag. A rating change is shown first, then written, then either followed by
 * the page's reload callback or rolled back; a review post clears the draft once the write
 * succeeds. Both coroutines take a liveness guard before they suspend, because the view can go
 * away while a request is running. New data comes back as new Args, which the didUpdateView
 * methods merge without overwriting a draft or a rating still being written.
 */
#include "features/content/reviews/reviews_block.h"

#include <algorithm>
#include <cstdio>

#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_enter_to_send.h"
#include "core/widgets/tactile.h"
#include "features/content/ratings/detail_ratings.h"
#include "features/content/reviews/review_card.h"
#include "features/content/reviews/star_rating.h"
#include "features/content/section_controls.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_editing.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Both limits count characters as textLength does. The upper one goes to the text field and the
// counter; the lower one applies to the trimmed text, in the post button and again in posting().
constexpr int kMaxReview = 4000;
constexpr int kMinReview = 10;

// Counts code points by skipping UTF-8 continuation bytes, which have the form 10xxxxxx. "★" is
// three bytes (E2 98 85) and counts as 1. An emoji joined from several code points counts as more
// than one.
int textLength(const std::string& utf8) {
  int n = 0;
  for (unsigned char ch : utf8) n += (ch & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The compact form, for titles with too few ratings to draw a distribution. It handles the
// singular "rating", which the histogram form doesn't need because ratingsUnit picks that form
// from 10 ratings up.
ui::Ref averageRow(const AppColors& p, const RatingSummary& s) {
  const std::string count = formatThousands(s.ratingCount) + " " + (s.ratingCount == 1 ? "rating" : "ratings");
  return ui::Row(
      {.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
      {ui::make<StarRating>(StarRating::Options{.value = s.average, .size = 14}), ui::Gap(4),
       ui::Text(fixedOneDecimal(s.average) + " · " + count, {.style = AppTypography::body(13.5, {.color = p.text})})});
}

ui::Ref histogram(const AppColors& p, const RatingSummary& s) {
  // Starting from 1 rather than 0 keeps the divisor positive when every entry is zero.
  std::int64_t largest = 1;
  for (auto e : s.histogram) largest = std::max(largest, e);
  ui::Refs bars;
  for (std::size_t i = 0; i < s.histogram.size(); ++i) {
    if (i > 0) bars.push_back(ui::Gap(1));
    // Expanded gives the columns equal widths, and the bottom alignment lets each bar keep its own
    // height and stand on the baseline instead of filling the row.
    bars.push_back(ui::Expanded(
        ui::Align({.alignment = ui::Alignment::bottomCenter},
                  ui::Keyed(ui::Key("histogram-bar-" + std::to_string(i)),
                            ui::Box({.height = histogramBarHeight(s.histogram[i], largest),
                                     .decoration = {.color = p.ring.withOpacity(0.85), .radius = ui::Radius(1.5)}})))));
  }
  const ui::TextStyle starStyle = AppTypography::body(10, {.color = p.mutedText});
  // The row height of 52 is the same number histogramBarHeight scales to, so the largest entry
  // fills the row exactly. Change the two together.
  ui::Ref chart = ui::ConstrainedBox(
      ui::Constraints{.maxWidth = 240},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                 {ui::Sized({.height = 52}, ui::Row({.crossAxis = ui::CrossAxisAlignment::end}, std::move(bars))),
                  ui::Box({.height = 1, .decoration = {.color = p.line}}), ui::Gap(3),
                  ui::Row({.mainAxis = ui::MainAxisAlignment::spaceBetween},
                          {ui::Text("★", {.style = starStyle}), ui::Text("★★★★★", {.style = starStyle})})}));
  ui::Ref figure =
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                 {ui::Text(fixedOneDecimal(s.average), {.style = AppTypography::head(34, {.color = p.text})}),
                  ui::Text(formatThousands(s.ratingCount) + " ratings",
                           {.style = AppTypography::body(12, {.color = p.mutedText})})});
  // The figure takes its natural width and the chart gets what is left, so on a narrow page the
  // chart shrinks and the number stays whole.
  return ui::ConstrainedBox(ui::Constraints{.maxWidth = 380}, ui::Row({.crossAxis = ui::CrossAxisAlignment::end},
                                                                      {figure, ui::Gap(20), ui::Flexible(chart)}));
}

// Picks the histogram when there are exactly 10 entries and at least 10 ratings, otherwise the
// average row. With 9 ratings, or with an empty histogram, the row is shown. The two forms carry
// different keys, so one isn't taken for the other when the data crosses the limit.
ui::Ref ratingsUnit(const AppColors& p, const RatingSummary& s) {
  const bool full = s.histogram.size() == 10 && s.ratingCount >= 10;
  return ui::Keyed(ui::Key(full ? "ratings-histogram" : "ratings-average"),
                   ui::Align({.alignment = ui::Alignment::centerLeft}, full ? histogram(p, s) : averageRow(p, s)));
}

ui::Ref sortTabs(const AppColors& p, ReviewSort sort, const std::function<void(ReviewSort)>& onSort) {
  // The outer lambda may capture by reference because it runs before sortTabs returns. The tap
  // handler inside it runs later, so it holds its own copies of onSort and s.
  auto pill = [&](ReviewSort s, const std::string& label, const std::string& key) {
    const bool on = s == sort;
    return ui::Keyed(
        ui::Key(key),
        Tactile({.onTap = [onSort, s] { onSort(s); }, .semanticRole = ui::SemanticsRole::tab, .selected = on},
                ui::AnimatedContainer(
                    {.height = 34,
                     .padding = ui::Insets::symmetric(16, 0),
                     .decoration = {.color = on ? p.text : ui::Color(0x00000000),
                                    .radius = ui::Radius(17),
                                    .border = ui::Border::all(on ? p.text : p.line, 1)},
                     .alignment = ui::Alignment::center},
                    {.durationMs = 160},
                    ui::Text(label, {.style = AppTypography::head(13, {.color = on ? p.background : p.text})}))));
  };
  return ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                 {pill(ReviewSort::top, tr("Top"), "reviews-sort-top"), ui::Gap(8),
                  pill(ReviewSort::newest, tr("Newest"), "reviews-sort-newest")});
}

// The composer of the viewer's written review.
class Composer : public ui::StatefulView {
 public:
  Composer(std::int64_t contentId, MyReviewState myReview, std::function<void()> onPosted)
      : contentId(contentId), myReview(std::move(myReview)), onPosted(std::move(onPosted)) {}
  const std::int64_t contentId;
  const MyReviewState myReview;
  // Called after a successful post while the composer is still mounted. ReviewsBlockState passes
  // the page's onReload here.
  const std::function<void()> onPosted;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ComposerState : public ui::State<Composer> {
 public:
  // Fills the field with the review already on record, so posting again edits that text. The text
  // is set before the listener is attached, so this first fill doesn't reach setState through it.
  void initState() override {
    _controller.setText(view().myReview.body.value_or(""));
    _spoiler = view().myReview.hasSpoilers;
    // The empty setState is enough: the text lives in the controller, and build reads it again for
    // the counter, the hint and the post button.
    _typing = _controller.textChanges().listen([this] { setState(); });
  }
  // Takes a newly loaded review only when the body has changed and the field is empty, so a reload
  // can't wipe what the viewer is typing. After a post the field is empty, and the reload that
  // follows can fill it with the saved text. The spoiler choice moves with the body, not by
  // itself.
  void didUpdateView(const Composer& old) override {
    if (old.myReview.body != view().myReview.body && _controller.text().empty()) {
      _controller.setText(view().myReview.body.value_or(""));
      _spoiler = view().myReview.hasSpoilers;
    }
  }
  // Lets go of the subscription, whose callback captures this.
  void dispose() override { _typing = {}; }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    // Two lengths are needed: the minimum is judged on the trimmed text, which is what gets sent,
    // while the counter shows the raw text. "  123456789 " gives 9 and 12, so the line reads "1
    // more to post · 12/4000".
    const std::string trimmed = trimText(_controller.text());
    const int trimmedLength = textLength(trimmed);
    const int length = textLength(_controller.text());
    ui::Ref field = ui::TextField({.controller = &_controller,
                                   .hint = tr("Share a thought.."),
                                   .style = AppTypography::prose(p.text, 15),
                                   .hintStyle = AppTypography::prose(p.mutedText, 15),
                                   .maxLength = kMaxReview,
                                   .minLines = 3,
                                   .maxLines = 10,
                                   .action = ui::TextInputAction::newline,
                                   .caretColor = p.ring});
    // The shortcut calls post() whether or not the button is enabled, so posting() has to repeat
    // the button's conditions.
    field = DesktopEnterToSend(
        {.controller = &_controller, .onSend = [this] { post(); }, .mode = EnterSends::withModifier}, field);
    ui::Refs counter;
    // An empty or blank field gets no hint; it appears from 1 to 9 trimmed characters.
    if (trimmedLength >= 1 && trimmedLength < kMinReview) {
      counter.push_back(ui::Text(trf("{0} more to post", {std::to_string(kMinReview - trimmedLength)}) + " · ",
                                 {.style = AppTypography::body(12, {.color = p.mutedText})}));
    }
    // The counter changes colour at 3901 characters, a warning before the limit of 4000.
    counter.push_back(
        ui::Keyed(ui::Key("composer-counter"),
                  ui::Text(std::to_string(length) + "/" + std::to_string(kMaxReview),
                           {.style = AppTypography::body(12, {.color = length > 3900 ? p.ring : p.mutedText})})));
    ui::Ref box = ui::Box({.width = 18,
                           .height = 18,
                           .decoration = {.color = _spoiler ? p.ring : ui::Color(0x00000000),
                                          .radius = ui::Radius(4),
                                          .border = ui::Border::all(_spoiler ? p.ring : p.line, 1.5)},
                           .alignment = ui::Alignment::center},
                          _spoiler ? AppIcon(AppIcons::check, {.size = 13, .color = p.onPrimary}) : nullptr);
    // The checked state sits on the outer Semantics and the check box role on the Tactile inside
    // it, so a screen reader hears one control with both.
    ui::Ref spoiler =
        ui::Keyed(ui::Key("composer-spoiler"),
                  ui::Semantics({.flags = {.checked = _spoiler}},
                                Tactile({.onTap = [this] { setState([&] { _spoiler = !_spoiler; }); },
                                         .semanticRole = ui::SemanticsRole::checkBox},
                                        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                                {box, ui::Gap(8),
                                                 ui::Text(tr("Contains spoilers"),
                                                          {.style = AppTypography::body(13, {.color = p.text})})}))));
    // Left empty when the text is too short or a post is running; SectionPill then has nothing to
    // call on a tap.
    std::function<void()> onPost;
    if (trimmedLength >= kMinReview && !_posting) onPost = [this] { post(); };
    return ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
        {ui::Box({.padding = ui::Insets::all(12),
                  .decoration = {.color = p.card, .radius = ui::Radius(14), .border = ui::Border::all(p.line, 1)}},
                 ui::Keyed(ui::Key("composer-field"), field)),
         ui::Gap(6),
         ui::Align({.alignment = ui::Alignment::centerRight},
                   ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(counter))),
         ui::Gap(8),
         ui::Row({.mainAxis = ui::MainAxisAlignment::spaceBetween, .crossAxis = ui::CrossAxisAlignment::center},
                 {spoiler, SectionPill({.key = "composer-post", .label = tr("Post review"), .onTap = onPost})})});
  }

 private:
  // Starts the coroutine detached, so the tap or key handler returns at once. posting() therefore
  // has to deal with its own failures.
  void post() { base::spawn(posting()); }
  base::Task<> posting() {
    const std::string body = trimText(_controller.text());
    // Checked before the first suspension, and _posting is set before it too, so a second tap or
    // shortcut during a running post ends here.
    if (textLength(body) < kMinReview || _posting) co_return;
    // The guard is a local of the coroutine, so it can still be read after the await even if this
    // state has been destroyed.
    auto alive = _alive.guard();
    setState([&] { _posting = true; });
    bool ok = true;
    try {
      // No rating is set here, so the request carries the body and the spoiler flag and leaves the
      // rating out.
      ReviewWrite write{.body = body, .hasSpoilers = _spoiler};
      auto putting = ReviewApi::putReview(view().contentId, std::move(write));
      co_await putting;
    } catch (...) {
      // The failure is just noted here, so that both outcomes pass the same liveness check before
      // any member is touched.
      ok = false;
    }
    // The order matters: mounted() reads this object, so it may be asked only once alive has shown
    // that the object still exists.
    if (!alive || !mounted()) co_return;
    if (!ok) {
      // The draft and the spoiler choice stay as they are, which lets the viewer retry with the
      // same text.
      setState([&] { _posting = false; });
      showAppSnackBar(context(), tr("That review didn't post"),
                      {.detail = tr("Your text is still here — try again."), .kind = AppSnackKind::error});
      co_return;
    }
    // The field is emptied before onPosted runs, because didUpdateView accepts the reloaded body
    // only into an empty field.
    _controller.setText("");
    setState([&] {
      _spoiler = false;
      _posting = false;
    });
    // A copy is called, so the callback stays valid even if it makes the page replace this view.
    // No member is used after it.
    if (auto posted = view().onPosted) posted();
  }

  ui::TextEditingController _controller;
  base::Subscription _typing;
  bool _spoiler = false, _posting = false;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> Composer::createState() const { return std::make_unique<ComposerState>(); }

// Holds the rating on display, which can run ahead of the one in Args while a write is in flight
// or its reload hasn't arrived.
class ReviewsBlockState : public ui::State<ReviewsBlock> {
 public:
  void initState() override { _rating = view().args.myReview.rating; }
  // Compares the old Args with the new ones, not with _rating. If the viewer went from 4 to 9 and
  // the page rebuilds still passing 4, nothing changed between the Args and the 9 stays. While a
  // write is running, changeRating alone decides the value.
  void didUpdateView(const ReviewsBlock& old) override {
    if (old.args.myReview.rating != view().args.myReview.rating && !_busy) _rating = view().args.myReview.rating;
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const ReviewsBlock::Args& a = view().args;
    ui::Refs parts;
    if (a.summary && a.summary->ratingCount > 0) {
      parts.push_back(ratingsUnit(p, *a.summary));
      parts.push_back(ui::Gap(20));
    }
    parts.push_back(rateCard());
    parts.push_back(ui::Gap(12));
    // The composer's onPosted is the page's reload, so a posted review refreshes the section the
    // same way a rating does.
    parts.push_back(ui::make<Composer>(a.contentId, a.myReview, a.onReload));
    // The tabs and "Show more" depend on there being cards; with no reviews the section ends at
    // the composer.
    if (!a.reviews.empty()) {
      parts.push_back(ui::Gap(24));
      parts.push_back(sortTabs(p, a.sort, a.onSort));
      parts.push_back(ui::Gap(16));
      for (std::size_t i = 0; i < a.reviews.size(); ++i) {
        if (i > 0) parts.push_back(ui::Gap(12));
        // Keyed by review id, so a card's own state, such as an open thread, follows its review
        // when the order changes.
        parts.push_back(ui::make<ReviewCard>(a.reviews[i], a.title, ui::Key(a.reviews[i].id)));
      }
      if (a.showMore) {
        parts.push_back(ui::Gap(12));
        ui::Ref label = a.loadingMore
                            ? ui::CircularProgress({.size = 16, .color = p.text, .strokeWidth = 2})
                            : ui::Text(tr("Show more"), {.style = AppTypography::head(14, {.color = p.text})});
        // With no callback while a page is loading, repeated taps can't ask for the same page
        // again.
        std::function<void()> tap = a.loadingMore ? std::function<void()>{} : a.onShowMore;
        parts.push_back(ui::Keyed(ui::Key("reviews-show-more"),
                                  Tactile({.onTap = tap}, ui::Box({.height = 44,
                                                                   .decoration = {.radius = ui::Radius(12),
                                                                                  .border = ui::Border::all(p.line, 1)},
                                                                   .alignment = ui::Alignment::center},
                                                                  label))));
      }
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts));
  }

  std::optional<int> rating() const { return _rating; }

 private:
  // Uses a LayoutBuilder because the star size depends on the width available. The builder runs
  // after this method returns, so it captures the remove callback by value.
  ui::Ref rateCard() {
    std::function<void()> remove;
    if (_rating) remove = [this] { base::spawn(removeRating()); };
    return ui::LayoutBuilder([this, remove](ui::Context& cx, const ui::Constraints& k) {
      const AppColors& p = c(cx);
      // Takes off the card's padding, 16 on each side.
      const double inner = k.maxWidth - 32;
      // Shares the width among five stars after holding back another 32. A maxWidth of 300 gives
      // (268 - 32) / 5 = 47.2; at 400 the result 67.2 is cut to 64, and at 200 the result 27.2 is
      // raised to 36.
      const double edge = std::clamp((inner - 32) / 5, 36.0, 64.0);
      // Ratings are stored in half stars, so the stars and the figure show half the number: 7
      // becomes 3.5. The figure's line is 24 high even without a rating, which keeps the card from
      // jumping when one is set.
      ui::Refs lines{ui::Text(_rating ? tr("Your rating") : tr("Rate this title"),
                              {.style = AppTypography::head(15, {.color = p.text})}),
                     ui::Gap(8),
                     ui::Keyed(ui::Key("rate-stars"), ui::make<StarRating>(StarRating::Options{
                                                          .value = _rating ? *_rating / 2.0 : 0,
                                                          .size = edge,
                                                          .onRate = [this](int v) { base::spawn(rate(v)); },
                                                          .busy = _busy,
                                                          .label = _rating ? tr("Your rating")
                                                                           : tr("Rate this title")})),
                     ui::Sized({.height = 24}, _rating ? ui::Text(fixedOneDecimal(*_rating / 2.0),
                                                                  {.style = AppTypography::head(16, {.color = p.ring})})
                                                       : nullptr)};
      ui::Ref removeLine;
      if (remove) {
        removeLine = ui::Keyed(
            ui::Key("rate-remove"),
            Tactile(
                {.onTap = _busy ? std::function<void()>{} : remove},
                ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                        {AppIcon(AppIcons::close, {.size = 13, .color = p.mutedText}), ui::Gap(4),
                         ui::Text(tr("Remove rating"), {.style = AppTypography::body(13, {.color = p.mutedText})})})));
      }
      // The space for the remove line is kept when there is nothing to remove, so the card's
      // height doesn't depend on the rating.
      lines.push_back(ui::Sized({.height = 20}, removeLine));
      return ui::Box({.padding = ui::Insets::all(16),
                      .decoration = {.color = p.card, .radius = ui::Radius(16), .border = ui::Border::all(p.line, 1)}},
                     ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(lines)));
    });
  }

  // Takes half stars from 1 to 10; other values, and taps during a running write, are dropped
  // without a message. Removing a rating goes through removeRating, not through a value of 0.
  base::Task<> rate(int value) {
    if (_busy || value < 1 || value > 10) co_return;
    const std::int64_t id = view().args.contentId;
    auto changing = changeRating(
        value, [id, value] { return ReviewApi::putReview(id, ReviewWrite{.rating = RatingEdit{value}}); },
        tr("Couldn't save your rating"));
    co_await changing;
  }

  base::Task<> removeRating() {
    if (_busy || !_rating) co_return;
    const std::int64_t id = view().args.contentId;
    // Copied because the write needs the review as it stood at the tap, and a new view can replace
    // these Args.
    const MyReviewState mine = view().args.myReview;
    // With a written review only the rating goes; without one the review record goes.
    const bool written = !trimText(mine.body.value_or("")).empty();
    // The empty RatingEdit is sent as a null rating, unlike a rating left unset, which is omitted.
    // The body and spoiler flag are sent along unchanged. A body of blanks counts as no review, so
    // that record is deleted.
    auto changing = changeRating(
        std::nullopt,
        [id, mine, written] {
          return written
                     ? ReviewApi::putReview(
                           id, ReviewWrite{.rating = RatingEdit{}, .body = mine.body, .hasSpoilers = mine.hasSpoilers})
                     : ReviewApi::deleteReview(id);
        },
        tr("Couldn't remove — try again"));
    co_await changing;
  }

  // Shows `next` at once and writes; then the page reloads, or the old rating comes back and `failure` shows.
  base::Task<> changeRating(std::optional<int> next, std::function<base::Task<>()> write, std::string failure) {
    auto alive = _alive.guard();
    // Saved before the new value is set, so a failed write can restore it, including the case of
    // no rating.
    const auto before = _rating;
    setState([&] {
      _rating = next;
      _busy = true;
    });
    // Copied before the await because view() can't be used afterwards if the state is gone, while
    // the reload still has to run.
    const auto reload = view().args.onReload;
    bool ok = true;
    try {
      // write() is called inside the try, so an exception thrown while the request is being
      // created is handled like a failed one.
      auto writing = write();
      co_await writing;
    } catch (...) {
      ok = false;
    }
    // alive is tested first, since mounted() must not be called on a destroyed state.
    const bool shown = alive && mounted();
    if (shown) {
      setState([&] {
        if (!ok) _rating = before;
        _busy = false;
      });
    }
    // Runs even when the block has left the screen, because the page's data is out of date either
    // way. It comes after _busy is cleared, so didUpdateView accepts the rating that the reload
    // brings.
    if (ok && reload) reload();
    if (!ok && shown) {
      showAppSnackBar(context(), failure,
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    }
  }

  // In half stars from 1 to 10, or empty when the viewer hasn't rated.
  std::optional<int> _rating;
  bool _busy = false;
  base::AliveFlag _alive;
};

}  // namespace

// Scales an entry to the chart's height of 52. Zero or less gives a 1 high sliver, so an empty
// column still shows. Small entries are raised to a share of 0.06: 1 of 1000 gives 3.12 instead of
// 0.052, while 500 of 1000 gives 26. A largest below 1 is treated as 1, which avoids dividing by
// zero.
double histogramBarHeight(std::int64_t entry, std::int64_t largest) {
  if (entry <= 0) return 1;
  const double share = static_cast<double>(entry) / static_cast<double>(std::max<std::int64_t>(largest, 1));
  return std::max(52 * std::max(share, 0.06), 3.0);
}

std::unique_ptr<ui::StateBase> ReviewsBlock::createState() const { return std::make_unique<ReviewsBlockState>(); }

}  // namespace bl
