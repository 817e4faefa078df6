/*
 * Draws a review card that keeps its own shown vote, spoiler and thread state, and builds the
 * reply thread only while it is open. Votes on the card and on replies both go through castVote,
 * which edits a ShownVote through the owner's setState so that the change is drawn before the
 * service answers. The thread loads its replies when created and again after a successful post,
 * and passes the total up through onCount to replace the count that came with the review. Code
 * that resumes after a service call checks that its state still exists before touching it.
 */
#include "features/content/reviews/review_card.h"

#include <glib.h>

#include <cmath>

#include "base/async/quietly.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_enter_to_send.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "features/content/detail_icons.h"
#include "features/content/detail_links.h"
#include "features/content/section_controls.h"
#include "features/content/section_icons.h"
#include "features/content/share/share_sheet.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/editing/text_editing.h"
#include "ui/editing/text_field.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// The test is case-sensitive and looks at the scheme alone. An address that fails it leaves the
// avatar on its initials.
bool isWebAddress(const std::string& s) { return s.starts_with("http://") || s.starts_with("https://"); }

// The initials disc is built first because it serves twice: as the avatar when there is no usable
// address, and as the error view when the picture fails to load. The ring goes around the sized
// disc, so a ringed avatar takes more room than a plain one of 36.
ui::Ref avatar(ui::Context& cx, const std::string& name, const std::optional<std::string>& image,
               std::optional<ui::Color> ring) {
  const AppColors& p = c(cx);
  ui::Ref initials = ui::Box({.decoration = {.color = p.ring.withOpacity(0.28), .shape = ui::Shape::circle},
                              .alignment = ui::Alignment::center},
                             ui::Text(initialOf(name), {.style = AppTypography::head(15, {.color = p.text})}));
  ui::Ref disc = initials;
  const std::string address = trimText(image.value_or(""));
  if (isWebAddress(address)) {
    // Decoding at the size in device pixels keeps the picture sharp without holding a full-size
    // bitmap: a ratio of 1.5 gives 54, and 1.3 gives 46.8, rounded to 47.
    const int pixels = static_cast<int>(std::lround(ui::MediaQuery::of(cx).devicePixelRatio * 36));
    disc = ui::ClipOval(ui::Image(platform::networkImage(address),
                                  {.fit = ui::BoxFit::cover,
                                   .decodeWidth = pixels,
                                   .placeholder = [fill = p.muted](ui::Context&) { return ui::ColoredBox(fill); },
                                   .error = [initials](ui::Context&, const std::string&) { return initials; }}));
  }
  disc = ui::Sized({.width = 36, .height = 36}, disc);
  if (!ring) return disc;
  return ui::Box(
      {.padding = ui::Insets::all(2), .decoration = {.shape = ui::Shape::circle, .border = ui::Border::all(*ring, 2)}},
      ui::Padding({.all = 2}, disc));
}

// The icon and the word are hidden from screen readers and replaced by a single label, so the mark
// is read once as "Premium member".
ui::Ref premiumMark(ui::Color color, bool compact) {
  return ui::Semantics(
      {.label = tr("Premium member")},
      ui::ExcludeSemantics(ui::Row(
          {.mainAxisSize = ui::MainAxisSize::min},
          {AppIcon(SectionIcons::crown, {.size = compact ? 12.0 : 14.0, .color = color}), ui::Gap(3),
           ui::Text(tr("PREMIUM"),
                    {.style = AppTypography::head(compact ? 10.5 : 11.5, {.color = color, .letterSpacing = 0.6})})})));
}

// Each place is full, half or empty, and values between halves round down. With 3.5, places 1 to 3
// are full, place 4 passes the 3.5 test and is half, and place 5 is empty; with 3.4, place 4 is
// empty too. Values above 5 simply fill all five.
ui::Ref starMeter(const AppColors& p, double stars) {
  ui::Refs icons;
  for (int i = 1; i <= 5; ++i) {
    if (stars >= i) {
      icons.push_back(AppIcon(AppIcons::star, {.size = 14, .color = p.ring}));
    } else if (stars >= i - 0.5) {
      // A half star is an outline with a filled star on top, aligned left and clipped to half its
      // width.
      icons.push_back(ui::Stack({AppIcon(SectionIcons::starOutline, {.size = 14, .color = p.ring}),
                                 ui::ClipRect(ui::Align({.alignment = ui::Alignment::centerLeft, .widthFactor = 0.5},
                                                        AppIcon(AppIcons::star, {.size = 14, .color = p.ring})))}));
    } else {
      icons.push_back(AppIcon(SectionIcons::starOutline, {.size = 14, .color = p.ring}));
    }
  }
  return ui::Keyed(ui::Key("review-stars"), ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(icons)));
}

ui::Ref body(const AppColors& p, const std::string& text) {
  return ui::Text(text, {.style = AppTypography::prose(p.text, 15, {.height = 1.6})});
}

ui::Ref iconButton(ui::Context& cx, const std::string& key, const IconData& icon, bool framed,
                   std::function<void()> onTap, std::optional<std::string> tooltip) {
  const AppColors& p = c(cx);
  ui::Ref square = ui::Box({.width = 34,
                            .height = 34,
                            .decoration = {.color = framed ? p.text.withOpacity(0.05) : ui::Color(0x00000000),
                                           .radius = ui::Radius(10),
                                           .border = framed ? ui::Border::all(p.line, 1) : ui::Border{}},
                            .alignment = ui::Alignment::center},
                           AppIcon(icon, {.size = 15, .color = p.text}));
  // A button with neither action nor name (the three dots) has nothing to tell a screen reader.
  const bool silent = !onTap && !tooltip;
  // Whether the button is silent is settled before this statement, because onTap is moved from
  // inside it and could no longer be tested.
  return ui::Keyed(ui::Key(key),
                   ui::ExcludeSemantics(withDesktopTooltip(cx, tooltip,
                                                           Tactile({.onTap = std::move(onTap),
                                                                    .semanticLabel = tooltip.value_or("")},
                                                                   square)),
                                        silent));
}

// The up flag picks only the chevron; the direction of the vote lies in onTap, so the two must
// agree at the call. The padding sits inside the Tactile, which widens the touch area from 16 to
// 28.
ui::Ref voteArrow(const AppColors& p, const std::string& key, bool up, bool selected, ui::Color lit,
                  std::function<void()> onTap, const std::string& label) {
  return ui::Keyed(ui::Key(key),
                   Tactile({.onTap = std::move(onTap), .semanticLabel = label, .selected = selected},
                           ui::Padding({.all = 6}, AppIcon(up ? AppIcons::chevronUp : AppIcons::chevronDown,
                                                           {.size = 16,
                                                            .stroke = selected ? 2.4 : 1.5,
                                                            .color = selected ? lit : p.text.withOpacity(0.8)}))));
}

// A review's or a reply's vote as shown: changed at once, then the service's answer, or put back.
struct ShownVote {
  // 1 is an upvote, -1 a downvote and 0 no vote, so the difference of two votes is also the change
  // in score.
  int vote = 0;
  std::int64_t score = 0;
  // True while a request is out. Further taps are dropped until it clears, and the card ignores
  // incoming vote and score changes.
  bool voting = false;
};

using Change = std::function<void(const std::function<void()>&)>;

// Tapping the lit arrow withdraws the vote: the service hears 0. None when ignored or the view went;
// else whether the service answered.
base::Task<std::optional<bool>> castVote(ShownVote& shown, int direction,
                                         std::function<base::Task<VoteResult>(int)> send, Change change,
                                         std::function<bool()> alive) {
  // One request at a time: this also means that the copy taken next is always a settled state, fit
  // to go back to.
  if (shown.voting) co_return std::nullopt;
  const ShownVote before = shown;
  const int wanted = direction == shown.vote ? 0 : direction;
  // The old vote is taken out of the score and the new one put in. From an upvoted score of 10,
  // tapping down gives 10 - 1 - 1 = 8, while tapping up again withdraws the vote and gives 10 + 0
  // - 1 = 9.
  change([&] { shown = {.vote = wanted, .score = before.score + wanted - before.vote, .voting = true}; });
  std::optional<VoteResult> answer;
  answer = co_await base::quietly(send(wanted));
  // This test must come before the next change, since shown is a reference into the state of a
  // view that may be gone by now.
  if (!alive()) co_return std::nullopt;
  change([&] {
    // The service's vote and score replace the guess as a pair, so votes cast by others meanwhile
    // are counted in. With no answer, the copy from before the tap returns. Both ways clear the
    // voting flag, without which the arrows would stay dead.
    shown = answer ? ShownVote{answer->myVote, answer->score, false} : ShownVote{before.vote, before.score, false};
  });
  co_return answer.has_value();
}

// One reply with its vote arrows; its vote and score stay its own while shown.
class ReplyRow : public ui::StatefulView {
 public:
  explicit ReplyRow(ReviewReply reply, ui::Key key = {}) : StatefulView(std::move(key)), reply(std::move(reply)) {}
  const ReviewReply reply;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ReplyRowState : public ui::State<ReplyRow> {
 public:
  void initState() override { _shown = {view().reply.myVote, view().reply.score, false}; }
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const ReviewReply& r = view().reply;
    // A removed reply loses the gold name, the mark and the ring, whatever its author's
    // membership.
    const bool premium = r.premium && !r.removed;
    const ui::Color gold = premiumGold(p.background);
    ui::Refs name{
        ui::Flexible(ui::Text(replyDisplayName(r), {.style = AppTypography::head(13.5, {.color = r.removed ? p.mutedText
                                                                                                 : premium ? gold
                                                                                                           : p.text,
                                                                                        .weight = premium ? 700 : 600}),
                                                    .maxLines = 1,
                                                    .overflow = ui::TextOverflow::ellipsis}))};
    if (premium) {
      name.push_back(ui::Gap(6));
      name.push_back(premiumMark(gold, true));
    }
    ui::Refs lines{ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(name)),
                   ui::Text(r.removed ? tr("This reply was removed.") : r.body,
                            {.style = r.removed ? AppTypography::body(13.5, {.color = p.mutedText})
                                                : AppTypography::prose(p.text, 13.5, {.height = 1.45})})};
    // A removed reply gets no arrows or score; cast refuses it as well.
    if (!r.removed) {
      const std::string id = std::to_string(r.id);
      lines.push_back(ui::Row(
          {.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
          {voteArrow(
               p, "reply-up-" + id, true, _shown.vote == 1, p.ring, [this] { base::spawn(cast(1)); },
               tr("Upvote reply")),
           ui::Keyed(ui::Key("reply-score-" + id),
                     ui::Text(std::to_string(_shown.score), {.style = AppTypography::body(12.5, {.color = p.text})})),
           voteArrow(
               p, "reply-down-" + id, false, _shown.vote == -1, p.ring, [this] { base::spawn(cast(-1)); },
               tr("Downvote reply"))}));
    }
    return ui::Row(
        {.crossAxis = ui::CrossAxisAlignment::start},
        {avatar(cx, replyDisplayName(r), r.image, premium ? std::optional<ui::Color>(gold) : std::nullopt), ui::Gap(10),
         ui::Expanded(ui::Column(
             {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 4},
             std::move(lines)))});
  }

 private:
  base::Task<> cast(int direction) {
    if (view().reply.removed) co_return;
    // The id is copied because view() may return a newer view by the time the request is made.
    const std::int64_t id = view().reply.id;
    // In the last callback the guard is tested before mounted(), because mounted() is a call on
    // this state and must not be made once the state is destroyed.
    auto casting = castVote(
        _shown, direction, [id](int value) { return ReviewApi::voteReply(id, value); },
        [this](const std::function<void()>& f) { setState(f); },
        [this, alive = _alive.guard()] { return alive && mounted(); });
    co_await casting;  // a failed reply vote goes back silently
  }

  ShownVote _shown;
  // Hands out guards that coroutines keep in their own frames, so they can ask whether this state
  // still exists without touching it.
  base::AliveFlag _alive;
};

// Defined after ReplyRowState because make_unique needs the complete type.
std::unique_ptr<ui::StateBase> ReplyRow::createState() const { return std::make_unique<ReplyRowState>(); }

// Holds the replies, the text being typed and the progress of a post. The list has three
// conditions: not loaded yet, failed before a first load, and loaded, possibly with no replies. A
// loaded list is never dropped again by a failed refresh.
class ReplyThreadState : public ui::State<ReplyThread> {
 public:
  void initState() override {
    // The send button's state is worked out from the text during build, so each edit has to cause
    // a rebuild; otherwise the button would stay disabled while the user types.
    _typing = _controller.textChanges().listen([this] { setState(); });
    base::spawn(load());
  }
  // Assigning an empty subscription ends the listening, so a later text change can't call setState
  // on a disposed state.
  void dispose() override { _typing = {}; }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    // Text of blanks alone doesn't count as a reply. This only governs how the button looks and
    // whether it can be tapped; post makes the same tests itself.
    const bool canSend = !trimText(_controller.text()).empty() && !_posting;
    ui::Ref field = ui::TextField({.controller = &_controller,
                                   .hint = tr("Join the thread…"),
                                   .style = AppTypography::prose(p.text, 14),
                                   .hintStyle = AppTypography::prose(p.mutedText, 14),
                                   .maxLines = 4,
                                   .caretColor = p.ring,
                                   .onSubmitted = [this](const std::string&) { base::spawn(post()); }});
    // Enter, the field's own submit and the button all lead to post. The first two don't look at
    // canSend, which is why post has to refuse blank text and a second call while one is running.
    field = DesktopEnterToSend({.controller = &_controller, .onSend = [this] { base::spawn(post()); }}, field);
    ui::Ref send = ui::Box({.width = 40,
                            .height = 40,
                            .decoration = {.color = p.primary, .shape = ui::Shape::circle},
                            .alignment = ui::Alignment::center},
                           _posting ? ui::CircularProgress({.size = 16, .color = p.onPrimary, .strokeWidth = 2})
                                    : AppIcon(SectionIcons::send, {.size = 18, .color = p.onPrimary}));
    // The disabled button keeps its label and role, so a screen reader still announces it as a
    // button that can't be used yet.
    send = canSend ? Tactile({.onTap = [this] { base::spawn(post()); }, .semanticLabel = tr("Post reply")}, send)
                   : ui::Semantics(
                         {.label = tr("Post reply"), .role = ui::SemanticsRole::button, .flags = {.enabled = false}},
                         ui::Opacity(0.4, send));
    ui::Refs parts{
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {ui::Expanded(ui::Box(
                     {.padding = ui::Insets::symmetric(12, 8),
                      .decoration = {.color = p.card, .radius = ui::Radius(12), .border = ui::Border::all(p.line, 1)}},
                     ui::Keyed(ui::Key("reply-field"), field))),
                 ui::Gap(8), ui::Keyed(ui::Key("reply-send"), send)})};
    parts.push_back(ui::Gap(12));
    const ui::TextStyle note = AppTypography::body(13, {.color = p.mutedText});
    // The error is shown only while there is no list at all. Once a page has loaded, a failed
    // refresh leaves the old replies in view.
    if (!_replies) {
      parts.push_back(ui::Text(_error ? tr("Couldn't load the thread.") : tr("Loading…"), {.style = note}));
    } else if (_replies->empty()) {
      parts.push_back(ui::Text(tr("No replies yet — start the thread."), {.style = note}));
    } else {
      for (std::size_t i = 0; i < _replies->size(); ++i) {
        if (i > 0) parts.push_back(ui::Gap(12));
        // The reply's id is the key, so rows are told apart by reply and not by their position in
        // the list.
        parts.push_back(ui::make<ReplyRow>((*_replies)[i], ui::Key((*_replies)[i].id)));
      }
    }
    return ui::Padding({.top = 12},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                  std::move(parts)));
  }

 private:
  base::Task<> load() {
    // Taken before the first wait, while this state is sure to exist. The guard lives in the
    // coroutine's frame and can be read after the state is gone.
    auto alive = _alive.guard();
    std::optional<ReviewReplies> page;
    page = co_await base::quietly(ReviewApi::replies(view().reviewId));
    // The order matters: mounted() may only be called once the guard has shown that this state
    // still exists.
    if (!alive || !mounted()) co_return;
    if (!page) {
      setState([&] { _error = true; });
      co_return;
    }
    setState([&] {
      _replies = page->items;
      _error = false;
    });
    // The callback may be empty, and calling an empty std::function throws. It runs after this
    // state's own setState because it makes the card rebuild as well.
    if (view().onCount) view().onCount(page->total);
  }

  // Sends the reply, then fetches the whole thread again so that the new reply appears as the
  // service stored it. The two steps fail differently: a failed send keeps the text for another
  // try, while a failed fetch still counts as posted.
  base::Task<> post() {
    const std::string text = trimText(_controller.text());
    // Nothing waits between this test and setting _posting, so two quick submits can't both get
    // through.
    if (text.empty() || _posting) co_return;
    auto alive = _alive.guard();
    setState([&] { _posting = true; });
    // Records the outcome for the code after the try block: a co_await isn't allowed inside a
    // catch handler, and the view must be checked before either outcome is shown.
    bool posted = false;
    std::optional<ReviewReplies> page;
    try {
      auto replying = ReviewApi::reply(view().reviewId, text);
      co_await replying;
      posted = true;
    } catch (...) {
    }
    if (!alive || !mounted()) co_return;
    if (!posted) {
      // Clearing the flag turns the spinner back into the send icon and lets the user try again.
      setState([&] { _posting = false; });
      showAppSnackBar(context(), tr("That reply didn't post"),
                      {.detail = tr("Your text is still here — try again."), .kind = AppSnackKind::error});
      co_return;
    }
    // The field is cleared only once the service has taken the reply, since the failure message
    // promises that the text is still there.
    _controller.setText("");
    page = co_await base::quietly(ReviewApi::replies(view().reviewId));
    if (!alive || !mounted()) co_return;
    // _posting stays set through the fetch too, so the spinner covers both calls and no second
    // reply can start in between. It is cleared whether or not a page came back.
    setState([&] {
      _posting = false;
      if (page) {
        _replies = page->items;
        _error = false;
      }
    });
    if (!page) {
      // The reply is on the service; only the list is stale, so nothing invites a second post.
      showAppSnackBar(context(), tr("Reply posted"), {.detail = tr("Close and reopen the thread to see it.")});
      co_return;
    }
    if (view().onCount) view().onCount(page->total);
  }

  // Declared before _typing, so on destruction the subscription goes before the controller it
  // listens to.
  ui::TextEditingController _controller;
  base::Subscription _typing;
  // Unset means that no page has loaded yet; an empty vector means that the service answered with
  // no replies. Build shows a different note for each.
  std::optional<std::vector<ReviewReply>> _replies;
  bool _posting = false, _error = false;
  base::AliveFlag _alive;
};

// Keeps what the user changed on the card apart from the review passed in, and decides on each
// update which of the two wins.
class ReviewCardState : public ui::State<ReviewCard> {
 public:
  void initState() override { _shown = {view().review.myVote, view().review.score, false}; }
  // A different review resets everything. For the same review, only fields that changed between
  // the old and new data are taken over, so a parent rebuilding with the same numbers doesn't undo
  // a vote: after an upvote from 10 to 11, another 10 leaves 11 on screen, while a 12 replaces it.
  void didUpdateView(const ReviewCard& old) override {
    const ReviewItem& r = view().review;
    if (old.review.id != r.id) {
      _shown = {r.myVote, r.score, false};
      _spoilerShown = _threadOpen = false;
      // Back to unset, so the new review's own reply count shows until its thread reports one.
      _replyCount.reset();
      return;
    }
    // While a vote is out, castVote is due to write both fields, so incoming values are left
    // aside.
    if (_shown.voting) return;
    if (old.review.myVote != r.myVote) _shown.vote = r.myVote;
    if (old.review.score != r.score) _shown.score = r.score;
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const ReviewItem& r = view().review;
    const ui::Color gold = premiumGold(p.background);
    ui::Refs parts{header(cx, gold), ui::Gap(12)};
    if (r.hasSpoilers) {
      parts.push_back(spoilerGate(p));
    } else {
      parts.push_back(body(p, r.body));
    }
    parts.push_back(ui::Gap(12));
    parts.push_back(actions(cx));
    // The thread exists only while open, so its replies are first requested when the user opens
    // it.
    if (_threadOpen) {
      parts.push_back(ui::make<ReplyThread>(
          r.id,
          [this](std::int64_t total) {
            // An unset count differs from every total, so the first one is always stored. After
            // that, an equal total causes no rebuild.
            if (_replyCount != total) setState([&] { _replyCount = total; });
          },
          ui::Key(r.id)));
    }
    return ui::Keyed(
        ui::Key("review-" + std::to_string(r.id)),
        ui::Box({.padding = ui::Insets::all(16),
                 .decoration = {.color = p.card,
                                .radius = ui::Radius(16),
                                .border = ui::Border::all(r.premium ? gold.withOpacity(0.35) : p.line, 1)}},
                ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                           std::move(parts))));
  }

 private:
  ui::Ref header(ui::Context& cx, ui::Color gold) {
    const AppColors& p = c(cx);
    const ReviewItem& r = view().review;
    ui::Refs nameLine{ui::Flexible(ui::Text(
        r.name,
        {.style = AppTypography::head(14.5, {.color = r.premium ? gold : p.text, .weight = r.premium ? 700 : 600}),
         .maxLines = 1,
         .overflow = ui::TextOverflow::ellipsis}))};
    if (r.premium) {
      nameLine.push_back(ui::Gap(6));
      nameLine.push_back(premiumMark(gold, false));
    }
    std::vector<std::string> meta;
    // Empty parts are left out before joining, so a review without a username starts its line at
    // the date, with no stray separator.
    for (const std::string& part : {r.username, r.dateText}) {
      if (!part.empty()) meta.push_back(part);
    }
    if (r.edited) meta.push_back("(edited)");
    std::string metaLine;
    for (const std::string& m : meta) metaLine += (metaLine.empty() ? "" : " · ") + m;
    ui::Ref who = ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                             {ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(nameLine)),
                              ui::Text(metaLine, {.style = AppTypography::body(12, {.color = p.mutedText}),
                                                  .maxLines = 2,
                                                  .overflow = ui::TextOverflow::ellipsis})});
    // Name, username and image are copied because the tap comes after this method has returned.
    // Both the avatar and the name lines use this handler.
    auto profile = [&cx, name = r.name, username = r.username, image = r.image] {
      std::string handle = trimText(username);
      // One leading @ is dropped, so "@ann" opens "ann". A blank username or a lone "@" leaves
      // nothing, and the tap does nothing.
      if (handle.starts_with("@")) handle = handle.substr(1);
      if (handle.empty()) return;
      DetailLinks::openUserProfile(cx, handle, name, image);
    };
    ui::Refs row{
        Tactile({.onTap = profile},
                ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                        {avatar(cx, r.name, r.image, r.premium ? std::optional<ui::Color>(gold) : std::nullopt),
                         ui::Gap(10)})),
        ui::Expanded(Tactile({.onTap = profile}, who))};
    // Ratings run to twice the number of stars, and dividing by 2.0 keeps the halves: 7 becomes
    // 3.5. A review without a rating gets no meter, which sets it apart from a rating of zero.
    if (r.rating) row.push_back(starMeter(p, *r.rating / 2.0));
    return ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(row));
  }

  // The toggle works both ways, so the text can be hidden again.
  ui::Ref spoilerGate(const AppColors& p) {
    const ReviewItem& r = view().review;
    ui::Refs lines{
        ui::Text(tr("This review may contain spoilers"), {.style = AppTypography::head(13.5, {.color = p.text})}),
        ui::Gap(8),
        ui::Keyed(ui::Key("review-spoiler-toggle"),
                  Tactile({.onTap = [this] { setState([&] { _spoilerShown = !_spoilerShown; }); }},
                          ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                  {AppIcon(_spoilerShown ? SectionIcons::eyeOff : AppIcons::eye,
                                           {.size = 15, .color = p.ring}),
                                   ui::Gap(6),
                                   ui::Text(_spoilerShown ? tr("Hide review") : tr("Show review"),
                                            {.style = AppTypography::head(13, {.color = p.ring})})})))};
    // While hidden, the text is not built at all, which also keeps it from screen readers.
    if (_spoilerShown) {
      lines.push_back(ui::Gap(10));
      lines.push_back(body(p, r.body));
    }
    return ui::Box({.padding = ui::Insets::all(12),
                    .decoration = {.radius = ui::Radius(12), .border = ui::Border::all(p.line, 1)}},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(lines)));
  }

  ui::Ref actions(ui::Context& cx) {
    const AppColors& p = c(cx);
    const ReviewItem& r = view().review;
    const ui::Color down = p.danger;
    // The score takes the colour of the lit arrow, or the dimmed text colour when there is no
    // vote.
    const ui::Color scoreColor = _shown.vote == 1 ? p.ring : _shown.vote == -1 ? down : p.text.withOpacity(0.8);
    ui::Ref votes = ui::Box(
        {.height = 34,
         .padding = ui::Insets::symmetric(4, 0),
         .decoration = {.radius = ui::Radius(17), .border = ui::Border::all(p.line, 1)},
         .alignment = ui::Alignment::center},
        ui::Row(
            {.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
            {voteArrow(
                 p, "review-up", true, _shown.vote == 1, p.ring, [this] { base::spawn(vote(1)); }, tr("Upvote")),
             ui::Keyed(ui::Key("review-score"), ui::Text(std::to_string(_shown.score),
                                                         {.style = AppTypography::head(13, {.color = scoreColor})})),
             voteArrow(
                 p, "review-down", false, _shown.vote == -1, down, [this] { base::spawn(vote(-1)); },
                 tr("Downvote"))}));
    // For a review by Ann on Dune the label is "Ann on Dune"; the address passed along is the
    // site's root.
    auto share = [&cx, label = r.name + " on " + view().title] {
      base::spawn(showShareSheet(cx, label, siteRoot() + "/"));
    };
    // The thread's total wins once it is known. It is kept here in the card, so it still shows
    // after the thread is closed.
    const std::int64_t count = _replyCount.value_or(r.replyCount);
    ui::Ref reply = ui::Keyed(ui::Key("review-replies"),
                              Tactile({.onTap = [this] { setState([&] { _threadOpen = !_threadOpen; }); }},
                                      ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                              {AppIcon(SectionIcons::bubble, {.size = 15, .color = p.text}), ui::Gap(6),
                                               ui::Text(count < 1 ? tr("Reply") : replyCountLabel(count),
                                                        {.style = AppTypography::head(13, {.color = p.text})})})));
    // The three dots get neither action nor tooltip, which makes iconButton hide them from screen
    // readers.
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                      {ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                               {votes, ui::Gap(8),
                                iconButton(cx, "review-share", DetailIcons::share, true, share, tr("Share review")),
                                ui::Spacer(), iconButton(cx, "review-more", SectionIcons::more, false, nullptr, {})}),
                       ui::Gap(10), reply});
  }

  base::Task<> vote(int direction) {
    const std::int64_t id = view().review.id;
    auto casting = castVote(
        _shown, direction, [id](int value) { return ReviewApi::vote(id, value); },
        [this](const std::function<void()>& f) { setState(f); },
        [this, alive = _alive.guard()] { return alive && mounted(); });
    // The result has three values, and an empty optional is not equal to false. An ignored tap or
    // a vanished view therefore stays quiet, and only a vote that failed with the view still there
    // brings up the message.
    if (co_await casting == false) {
      showAppSnackBar(context(), tr("That vote didn't register"),
                      {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
    }
  }

  ShownVote _shown;
  bool _spoilerShown = false, _threadOpen = false;
  // Unset until the thread reports a total, which lets a reported zero override the review's own
  // count.
  std::optional<std::int64_t> _replyCount;
  base::AliveFlag _alive;
};

}  // namespace

ui::Color premiumGold(ui::Color bg) {
  // The weights add up to 1, so a grey's luminance equals its channel value: grey 200 is above 140
  // and takes the darker gold, grey 120 the lighter one.
  const double luminance = 0.2126 * bg.red() + 0.7152 * bg.green() + 0.0722 * bg.blue();
  return luminance > 140 ? ui::Color(0xFF8A5800) : ui::Color(0xFFF2C14E);
}

std::string replyDisplayName(const ReviewReply& reply) {
  // Tested before the name is read, so a removed reply never shows its author's name, nor initials
  // taken from it in the avatar.
  if (reply.removed) return "[deleted]";
  std::string name = trimText(reply.name);
  return name.empty() ? tr("Someone") : name;
}

// Zero would give "0 replies"; the card shows "Reply" for counts below 1 and doesn't call this
// then.
std::string replyCountLabel(std::int64_t count) {
  return std::to_string(count) + " " + (count == 1 ? "reply" : "replies");
}

// These two are defined here because the state classes sit in the unnamed namespace, out of the
// header's reach.
std::unique_ptr<ui::StateBase> ReviewCard::createState() const { return std::make_unique<ReviewCardState>(); }
std::unique_ptr<ui::StateBase> ReplyThread::createState() const { return std::make_unique<ReplyThreadState>(); }

}  // namespace bl
