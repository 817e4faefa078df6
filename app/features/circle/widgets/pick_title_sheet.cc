/*
 * Searches the catalogue while the user types and closes with the title that is tapped. A text
 * change restarts a short timer, the timer starts _search, and _search stores its finds in
 * _results, from which _body draws a list or a message. _requestSeq ties these together: starting
 * a search or clearing the field raises it, and an answer is kept only if its number is still the
 * latest. A tapped row pops the navigator with its title, which becomes the answer of
 * showPickTitleSheet.
 */
#include "features/circle/widgets/pick_title_sheet.h"

#include <cmath>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/circle/widgets/circle_avatars.h"
#include "features/circle/widgets/circle_icons.h"
#include "features/circle/widgets/circle_sheet_kit.h"
#include "features/shell/app_sheet.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

class PickTitleSheet : public ui::StatefulView {
 public:
  PickTitleSheet(std::string title, PickTitleOptions o) : title(std::move(title)), options(std::move(o)) {}
  const std::string title;
  const PickTitleOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class PickTitleSheetState : public ui::State<PickTitleSheet> {
 public:
  void initState() override {
    _typing = _query.textChanges().listen([this] { _onChanged(_query.text()); });
  }
  // The timer's callback uses this object, so it must be cancelled here along with the text
  // subscription.
  void dispose() override {
    _typing = {};
    _searchTimer.cancel();
  }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Refs rows;
    if (view().options.hint)
      rows.push_back(ui::Padding(
          {.bottom = 10}, ui::Text(*view().options.hint, {.style = AppTypography::body(13, {.color = p.mutedText})})));
    rows.push_back(ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                           {AppIcon(CircleIcons::search, {.size = 18, .color = p.mutedText}), ui::Gap(8),
                            ui::Expanded(circleField({.controller = &_query,
                                                      .hint = tr("Search titles"),
                                                      .autofocus = true,
                                                      .key = "pick-title-field"}))}));
    rows.push_back(ui::Gap(10));
    // The results take whatever height is left under the search row, within the sheet's fixed
    // height.
    rows.push_back(ui::Expanded(_body(cx)));
    return circleSheet({.title = view().title,
                        .onClose = [this] { ui::Navigator::of(context()).maybePop(); },
                        .children = std::move(rows),
                        .maxHeightShare = 0.85,
                        .fixedHeight = true,
                        .closeKey = "pick-title-close"});
  }

 private:
  // Waits for a pause in typing before asking. If "du" becomes "dun" before the timer fires, the
  // first timer is cancelled and only "dun" is sent. Blank text starts no search and returns the
  // sheet to its opening message.
  void _onChanged(const std::string& text) {
    _searchTimer.cancel();
    if (!trimText(text).empty()) {
      // Set before the timer fires, so the waiting time already counts as searching and an empty
      // list does not claim that nothing matched.
      setState([&] { _searching = true; });
      _searchTimer = base::Timer::once(300, [this, text] { base::spawn(_search(text)); });
      return;
    }
    // A search already sent for the old text must not fill the cleared field.
    ++_requestSeq;
    setState([&] {
      _results.reset();
      _searching = false;
    });
  }

  // The text is taken by value because the coroutine outlives the timer callback that started it.
  base::Task<> _search(std::string text) {
    auto alive = _alive.guard();
    // Claims the newest number. If "du" is search 1 and "dune" is search 2, a late answer to
    // search 1 finds 1 != 2 below and is dropped.
    const std::int64_t mine = ++_requestSeq;
    std::vector<ApiContent> kept;
    try {
      auto reading = fetchSearch(trimText(text), 20);
      std::vector<ApiContent> found = co_await reading;
      // Franchise entries are left out, whether marked by type or by slug, since the sheet answers
      // a single title. The list can therefore be shorter than the 20 asked for.
      for (ApiContent& t : found)
        if (t.contentType != "FRANCHISE" && !t.franchiseSlug) kept.push_back(std::move(t));
    } catch (...) {
    }
    // Runs after success and failure alike. A failed search arrives here with an empty list and
    // ends as "Nothing matched that.", unless a newer one has replaced it. The guard comes first
    // because the other two tests read this object.
    if (!alive || !mounted() || mine != _requestSeq) co_return;
    setState([&] {
      _results = std::move(kept);
      _searching = false;
    });
  }

  // Earlier finds stay on screen while the next search runs, because a filled list is tested
  // before _searching. Without one, the message is "Searching…", then the opening hint if no
  // search has finished since the field was last blank, then the no-match line.
  ui::Ref _body(ui::Context& cx) {
    const AppColors& p = c(cx);
    if (_results && !_results->empty()) {
      // The list builder runs later, as rows scroll into view, so it shares its own copy that a
      // newer search cannot change under it.
      auto titles = std::make_shared<std::vector<ApiContent>>(*_results);
      return ui::LazyList({.itemCount = static_cast<int>(titles->size()),
                           .builder = [this, titles](ui::Context& cx, int i) {
                             return _row(cx, (*titles)[static_cast<std::size_t>(i)]);
                           }});
    }
    std::string text = _searching                ? tr("Searching…")
                       : !_results               ? view().options.emptyHint.value_or(tr("Find something to watch together."))
                                                 : tr("Nothing matched that.");
    return ui::Center(ui::Text(text, {.style = AppTypography::body(13, {.color = p.mutedText}),
                                      .align = ui::TextAlign::center}));
  }

  ui::Ref _row(ui::Context& cx, const ApiContent& t) {
    const AppColors& p = c(cx);
    // The poster is requested at device width: 38 at a ratio of 3 is 114 pixels.
    const int px = static_cast<int>(std::lround(38 * ui::MediaQuery::of(cx).devicePixelRatio));
    ui::Ref blank = ui::Box({.decoration = {.color = p.muted}});
    ui::Ref poster = blank;
    // The blank box stays as the poster when photoOf yields nothing.
    if (auto photo = photoOf(t.poster))
      poster = ui::Image(ui::resizedImage(platform::networkImage(*photo), {.width = px}),
                         {.fit = ui::BoxFit::cover,
                          .placeholder = [blank](ui::Context&) { return blank; },
                          .error = [blank](ui::Context&, const std::string&) { return blank; }});
    std::string second = t.typeLabel();
    // A year of 0 or less is treated as unknown and not shown.
    if (t.year() > 0) second += "  ·  " + std::to_string(t.year());
    ui::NavigatorState* nav = &ui::Navigator::of(cx);
    // The tap carries its own copy of the title, so the answer does not depend on the list still
    // being there.
    return Tactile(
        {.onTap = [nav, t] { nav->pop(t); }, .scale = 0.99, .semanticLabel = t.title},
        ui::Padding({.vertical = 6},
                    ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                            {ui::Box({.width = 38, .height = 57, .decoration = {.radius = 4}, .clip = true}, poster),
                             ui::Gap(12),
                             ui::Expanded(ui::Column(
                                 {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                 {ui::Text(t.title, {.style = AppTypography::head(14, {.color = p.text}),
                                                     .maxLines = 1,
                                                     .overflow = ui::TextOverflow::ellipsis}),
                                  ui::Gap(3),
                                  ui::Text(second, {.style = AppTypography::body(12, {.color = p.mutedText})})}))})),
        ui::Key("pick-title-" + std::to_string(t.contentId)));
  }

  ui::TextEditingController _query;
  base::Subscription _typing;
  base::Timer _searchTimer;
  // Number of the latest search; it only goes up, so an old number can never become current again.
  std::int64_t _requestSeq = 0;
  // No value means no search has finished since the field was blank; an empty list means one
  // finished and found nothing.
  std::optional<std::vector<ApiContent>> _results;
  bool _searching = false;
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> PickTitleSheet::createState() const { return std::make_unique<PickTitleSheetState>(); }

}  // namespace

base::Task<std::optional<ApiContent>> showPickTitleSheet(ui::Context& cx, std::string title, PickTitleOptions o) {
  // The title and options are copied into the builder, which gives each build of the sheet its own
  // copy.
  auto shown = showAppSheet<ApiContent>(
      [title, o](ui::Context&) { return ui::make<PickTitleSheet>(title, o); }, cx,
      {.barrierColor = ui::Color(0xB3000000), .isScrollControlled = true});
  co_return co_await shown;
}

}  // namespace bl
