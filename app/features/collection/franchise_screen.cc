/*
 * Shows one franchise as a collection page with its own header and save button. openFranchise
 * pushes the screen, whose state hands load() to CollectionScreen; that call returns the titles
 * and also stores the detail. The detail supplies the id, and until it is known the save button
 * has no action. Saved marks come from a separate read that may end before or after the detail,
 * and a tap changes them at once and takes the change back if the request fails. Code that resumes
 * after a wait checks _alive and mounted() before it touches the state.
 */
#include "features/collection/franchise_screen.h"

#include "core/api/catalogue_endpoints.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/collection/collection_screen.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/text.h"

namespace bl {
namespace {

bool signedIn() { return AuthService::instance().user() != nullptr; }

ui::TextStyle underlined(ui::TextStyle s) {
  s.decoration = ui::TextDecoration::underline;
  return s;
}

struct HeaderOptions {
  std::string name;
  std::optional<std::string> description;
  bool saved = false;
  std::function<void()> onToggle;
};

// The options are const, so a changed name or mark arrives as a new view, while the fold of the
// description lives in the state and outlasts such rebuilds.
class FranchiseHeader : public ui::StatefulView {
 public:
  explicit FranchiseHeader(HeaderOptions o) : StatefulView(ui::Key("franchise-header")), o(std::move(o)) {}
  const HeaderOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class FranchiseHeaderState : public ui::State<FranchiseHeader> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const HeaderOptions& o = view().o;
    const bool saved = o.saved;
    // onTap is empty until the page knows the franchise id. The icon, the label and the toggled
    // flag all follow the one saved value, so they cannot disagree.
    ui::Ref bookmark = Tactile(
        {.onTap = o.onToggle,
         .scale = 0.88,
         .semanticLabel = saved ? tr("Remove from saved") : tr("Save franchise"),
         .semanticRole = ui::SemanticsRole::toggleButton,
         .toggled = saved},
        ui::Box({.width = 42,
                 .height = 42,
                 .decoration = {.color = p.card, .shape = ui::Shape::circle, .border = ui::Border::all(p.line, 1)}},
                ui::Center(AppIcon(saved ? AppIcons::bookmarkCheck : AppIcons::bookmarkPlus,
                                   {.size = 19, .color = saved ? p.brand : p.text}))),
        ui::Key("franchise-bookmark"));
    // The 52 on the left equals the 10 gap plus the 42 wide button on the right, which keeps the
    // centred name in the middle of the row.
    ui::Refs col = {
        ui::Row({ui::Gap(52),
                 ui::Expanded(ui::Text(
                     o.name, {.style = AppTypography::head(34, {.color = p.text, .letterSpacing = -1, .weight = 700}),
                              .align = ui::TextAlign::center})),
                 ui::Gap(10), bookmark})};
    // A missing description and one of blanks both end up empty here and add neither text nor gap.
    const std::string d = trimText(o.description.value_or(""));
    if (!d.empty()) {
      const ui::TextStyle style = AppTypography::body(14, {.color = p.mutedText, .height = 1.45});
      col.push_back(ui::Gap(14));
      // Whether the text overflows depends on the width, which is known only at layout, so the
      // measuring happens in this builder. It captures d and style by value because it runs after
      // build has returned.
      col.push_back(ui::LayoutBuilder([this, d, style](ui::Context& cx, const ui::Constraints& k) {
        const AppColors& p = c(cx);
        const double scale = ui::MediaQuery::of(cx).textScaleFactor;
        // Measures with the same style, four-line limit and text scale as the text below. The
        // limit stays at four even when expanded, so "Show less" remains on offer after the text
        // is opened.
        const bool overflows =
            k.maxWidth > 0 && ui::measureText({.text = d, .style = style},
                                              {.style = style, .maxLines = 4, .textScale = scale}, k.maxWidth)
                                  .didExceedMaxLines;
        ui::Refs parts = {ui::Text(d, {.style = style,
                                       .maxLines = _expanded ? std::nullopt : std::optional<int>(4),
                                       .align = ui::TextAlign::center,
                                       .overflow = ui::TextOverflow::ellipsis})};
        if (overflows)
          parts.push_back(ui::Padding(
              {.top = 8},
              Tactile({.onTap = [this] { setState([&] { _expanded = !_expanded; }); },
                       .semanticRole = ui::SemanticsRole::button},
                      ui::Semantics(
                          {.flags = {.expanded = _expanded}},
                          ui::Text(tr(_expanded ? "Show less" : "Read More"),
                                   {.style = underlined(AppTypography::body(16, {.color = p.text, .weight = 600}))})),
                      ui::Key("read-more"))));
        return ui::Column({.crossAxis = ui::CrossAxisAlignment::center}, std::move(parts));
      }));
    }
    return ui::Padding({.left = 16, .top = 18, .right = 16},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
  }

 private:
  bool _expanded = false;
};

std::unique_ptr<ui::StateBase> FranchiseHeader::createState() const { return std::make_unique<FranchiseHeaderState>(); }

}  // namespace

// The strings are taken by value so that they live in the coroutine while it waits for the page to
// close.
base::Task<> openFranchise(ui::Context& cx, std::string name, std::string slug,
                           std::optional<std::string> description) {
  if (slug.empty()) co_return;
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  // Without a shell navigator the call ends quietly, as it does for an empty slug.
  if (!nav) co_return;
  auto route = ui::pageRoute(
      {.settings = {.name = "franchise", .title = name}, .builder = [slug, name, description](ui::Context&) {
         return ui::make<FranchiseScreen>(slug, name, description);
       }});
  auto shown = nav->push(std::move(route));
  co_await shown;
}

std::unique_ptr<ui::StateBase> FranchiseScreen::createState() const { return std::make_unique<FranchiseScreenState>(); }

// Starts from what the caller passed, so the header has text on the first build. The saved marks
// are read alongside the detail, not after it.
void FranchiseScreenState::initState() {
  _name = view().name;
  _description = view().description;
  base::spawn(loadSaved());
}

std::optional<std::int64_t> FranchiseScreenState::franchiseId() const {
  // An id of 0 counts as unknown, so nothing can be saved under it.
  if (_detail && _detail->id != 0) return _detail->id;
  return std::nullopt;
}

bool FranchiseScreenState::isSaved() const {
  const auto id = franchiseId();
  // False also means not known yet: either the detail or the saved set may still be on its way.
  return id && _saved && _saved->contains(*id);
}

base::Task<> FranchiseScreenState::loadSaved() {
  if (!signedIn()) co_return;
  auto alive = _alive.guard();
  // Remembers the tap count before the wait; a different count afterwards shows that the answer
  // may be older than the viewer's choice.
  const int taps = _taps;
  auto reading = SavedApi::franchises();
  std::set<std::int64_t> ids = co_await reading;
  if (!alive || !mounted()) co_return;
  // A tap made since the read began keeps its mark.
  if (_taps != taps)
    if (auto id = franchiseId()) {
      // isSaved still reads the old _saved here, which holds the tapped mark. If the viewer saved
      // the franchise during the read, its id is added to an answer that lacks it; if they removed
      // it, it is taken out. The other ids come from the answer.
      if (isSaved()) {
        ids.insert(*id);
      } else {
        ids.erase(*id);
      }
    }
  setState([&] { _saved = std::move(ids); });
}

// Serves two readers: the collection page gets the titles as the result, and this state keeps the
// detail for the id, name and description. A failure is not caught here and passes to the caller.
base::Task<ApiPage> FranchiseScreenState::load() {
  auto alive = _alive.guard();
  auto reading = fetchFranchiseDetail(view().slug);
  ApiFranchiseDetail d = co_await reading;
  if (alive && mounted())
    setState([&] {
      _detail = d;
      // An empty name or a missing description in the answer leaves the caller's text in place.
      if (!d.name.empty()) _name = d.name;
      if (d.description) _description = d.description;
    });
  // The detail brings its titles in one answer, so the total is simply their count.
  co_return ApiPage{.items = d.items, .total = static_cast<std::int64_t>(d.items.size())};
}

base::Task<> FranchiseScreenState::toggleSaved() {
  // One request at a time: a tap during a running one is ignored, so two opposite requests cannot
  // overlap.
  if (_busy) co_return;
  if (!signedIn()) {
    showAppSnackBar(context(), "Sign in first", {.detail = "Saved franchises live with your account."});
    co_return;
  }
  const auto id = franchiseId();
  if (!id) co_return;
  auto alive = _alive.guard();
  // The goal is fixed before the mark flips. Asking isSaved() again after the flip would give the
  // opposite answer.
  const bool want = !isSaved();
  ++_taps;
  auto flip = [&](bool add) {
    // Before the first read ends there is no set, so the tap starts from an empty one and
    // loadSaved later merges the rest.
    std::set<std::int64_t> next = _saved.value_or(std::set<std::int64_t>{});
    if (add) {
      next.insert(*id);
    } else {
      next.erase(*id);
    }
    _saved = std::move(next);
  };
  // The mark changes before the request is sent, so the button answers at once.
  setState([&] {
    flip(want);
    _busy = true;
  });
  try {
    auto call = want ? SavedApi::saveFranchise(*id) : SavedApi::unsaveFranchise(*id);
    co_await call;
    if (alive && mounted())
      showAppSnackBar(context(), want ? "Franchise saved" : "Franchise removed",
                      {.detail = _name, .kind = AppSnackKind::success});
  } catch (...) {
    if (alive && mounted()) {
      // Undoes this one id on the current set instead of restoring an old copy, so marks read in
      // the meantime are kept.
      setState([&] { flip(!want); });
      showAppSnackBar(context(), "That didn't save",
                      {.detail = "Check your connection and try again.", .kind = AppSnackKind::error});
    }
  }
  // Reached after success and failure alike; without it the button would ignore later taps.
  if (alive && mounted()) setState([&] { _busy = false; });
}

ui::Ref FranchiseScreenState::build(ui::Context&) {
  // The header is rebuilt from the current state, so a changed mark or a name from the detail
  // shows without reloading the titles here.
  HeaderOptions h{.name = _name, .description = _description, .saved = isSaved()};
  if (franchiseId()) h.onToggle = [this] { base::spawn(toggleSaved()); };
  return ui::make<CollectionScreen>(CollectionScreenOptions{.title = _name,
                                                            .filterable = true,
                                                            .showWatchStatus = true,
                                                            .layout = CollectionLayout::detail,
                                                            .showCount = true,
                                                            .allowListView = true,
                                                            .numbered = true,
                                                            .header = ui::make<FranchiseHeader>(h),
                                                            .load = base::keeping([this]() { return load(); })});
}

}  // namespace bl
