/*
 * Shows the request form above the viewer's own requests, and a smaller panel with the same form
 * for the search. The screen's state loads the list when it starts and again when the form reports
 * a new request; reload() stores the result and yourRequests() draws it. The panel holds no list,
 * so it has a link to the requests instead. openTitleRequests() pushes the screen and finishes
 * when its route does.
 */
#include "features/requests/title_request_screen.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "features/collection/widgets/back_row.h"
#include "features/requests/request_form.h"
#include "features/shell/shell_links.h"
#include "features/shell/shell_navigator.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {
namespace {

// A status other than the two named ones, such as "pending" or one this code does not know, reads
// as waiting.
std::string statusLabel(const std::string& status) {
  if (status == "added") return tr("Added");
  if (status == "declined") return tr("Not available");
  return tr("Waiting");
}

ui::Ref heading(ui::Context& cx, const std::string& text, double size) {
  return ui::Text(text, {.style = AppTypography::head(size, {.color = c(cx).text, .weight = 700})});
}

}  // namespace

std::unique_ptr<ui::StateBase> TitleRequestScreen::createState() const {
  return std::make_unique<TitleRequestScreenState>();
}

void TitleRequestScreenState::initState() { base::spawn(reload()); }

// Can run several times at once. Each run takes a number, and a run that is no longer the newest
// drops its result: if the load from opening is number 1 and a new request starts number 2, a late
// answer to 1 finds _generation at 2 and is ignored, so it cannot overwrite the fresher list.
base::Task<> TitleRequestScreenState::reload() {
  auto alive = _alive.guard();
  const int generation = ++_generation;
  std::optional<std::vector<TitleRequest>> got;
  try {
    auto call = fetchMyTitleRequests();
    // Any failure is swallowed here and shows as got staying empty.
    got = co_await call;
  } catch (...) {
  }
  // The guard comes first, since the other two tests read members of this object.
  if (!alive || !mounted() || generation != _generation) co_return;
  setState([&] {
    _failed = !got;
    // A failed reload leaves the earlier list in place. yourRequests() looks at _failed only while
    // there is no list, so the failure text appears just when nothing was ever loaded.
    if (got) _requests = std::move(*got);
  });
}

ui::Ref TitleRequestScreenState::yourRequests(ui::Context& cx) {
  const AppColors& p = c(cx);
  ui::Refs col = {heading(cx, tr("Your requests"), 18), ui::Gap(10)};
  // No list yet means either a failed load or one still running; an empty list is a real answer
  // and gets its own text.
  if (!_requests) {
    col.push_back(_failed ? ui::Text(tr("Couldn't load your requests."),
                                     {.style = AppTypography::body(13, {.color = p.mutedText})})
                          : ui::Align({.alignment = ui::Alignment::centerLeft},
                                      ui::CircularProgress({.size = 18, .color = p.mutedText, .strokeWidth = 2})));
  } else if (_requests->empty()) {
    col.push_back(
        ui::Text(tr("Nothing asked for yet."), {.style = AppTypography::body(13, {.color = p.mutedText})}));
  }
  // With no list, value_or gives an empty one and the loop adds no rows.
  for (const TitleRequest& r : _requests.value_or(std::vector<TitleRequest>{})) {
    ui::Ref row = ui::Box(
        {.padding = ui::Insets::symmetric(14, 12),
         .decoration = {.color = p.card, .radius = 12, .border = ui::Border::all(p.line, 1)}},
        ui::Row({ui::Expanded(ui::Text(r.title, {.style = AppTypography::body(14, {.color = p.text}),
                                                 .maxLines = 1,
                                                 .overflow = ui::TextOverflow::ellipsis})),
                 ui::Gap(12),
                 ui::Text(statusLabel(r.status), {.style = AppTypography::body(12.5, {.color = p.mutedText})})}));
    // A row can be tapped only when the title was added and its content id is known; other rows
    // stay plain. The id is copied so the handler does not refer to the list, which a reload
    // replaces.
    if (r.contentId && r.status == "added") {
      const std::int64_t id = *r.contentId;
      row = Tactile({.onTap = [this, id] { ShellLinks::openContentDetail(context(), id, std::nullopt); },
                     .scale = 0.98,
                     .semanticLabel = r.title + ", " + statusLabel(r.status)},
                    row);
    }
    // The key comes from the request's id, so a row keeps its identity when a new request shifts
    // its place.
    col.push_back(ui::Keyed(ui::Key("request-" + std::to_string(r.id)), ui::Padding({.bottom = 8}, row)));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    std::move(col));
}

ui::Ref TitleRequestScreenState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  // These options are made anew on each build, but the form's state takes its starting text from
  // them once; the callbacks are read when they are needed.
  TitleRequestFormOptions form{
      .link = view().link,
      .query = view().query,
      .onOpenTitle = [this](std::int64_t id) { ShellLinks::openContentDetail(context(), id, std::nullopt); },
      .onRequested = [this] { base::spawn(reload()); }};
  ui::Ref body = ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
      {heading(cx, tr("Request a title"), 24), ui::Gap(6),
       ui::Text(tr("Tell us what to add. Paste an IMDb link to be exact."),
                {.style = AppTypography::prose(p.mutedText, 13.5)}),
       ui::Gap(18), ui::make<TitleRequestForm>(std::move(form)), ui::Gap(30), yourRequests(cx)});
  // On a wide window the content stays at most 560 wide and centred; the scroll view around it
  // takes the height left under the back row.
  ui::Ref centred = ui::Align(
      {.alignment = ui::Alignment::topCenter},
      ui::ConstrainedBox(ui::Constraints{.maxWidth = 560}, ui::Padding({.horizontal = 20, .vertical = 8}, body)));
  return ui::ColoredBox(p.background, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                 {BackRow(), ui::Expanded(ui::ScrollView({}, centred))}));
}

// The options are captured by value because the builder runs after this call returns, and again on
// later rebuilds.
ui::Ref TitleRequestPanel(TitleRequestPanelOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    // Captures the palette by reference, which holds because the helper is used only within this
    // run of the builder; the tap handlers are moved into the controls.
    auto textButton = [&](const std::string& text, std::function<void()> tap, const char* key) {
      return Tactile({.onTap = std::move(tap), .semanticLabel = text},
                     ui::Padding({.vertical = 6},
                                 ui::Text(text, {.style = AppTypography::body(13.5, {.color = p.text, .weight = 600})})),
                     ui::Key(key));
    };
    return ui::Padding(
        {.all = 16},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                   {ui::Row({textButton(tr("Back to search"), o.onBack, "request-back"), ui::Spacer(),
                             textButton(tr("Your requests"), o.onYourRequests, "request-yours")}),
                    ui::Gap(12), heading(cx, tr("Request a title"), 18), ui::Gap(12),
                    ui::make<TitleRequestForm>(
                        TitleRequestFormOptions{.link = o.link, .query = o.query, .onOpenTitle = o.onOpenTitle})}));
  });
}

// Completes at once, with nothing shown, when the shell has no navigator. The route's name is what
// navigator observers see.
base::Task<void> openTitleRequests(ui::Context& cx, TitleRequestsOptions o) {
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  if (!nav) co_return;
  auto route = ui::pageRoute({.settings = {.name = "title-requests"},
                              .builder = [o](ui::Context&) { return ui::make<TitleRequestScreen>(o.query, o.link); }});
  auto shown = nav->push(std::move(route));
  co_await shown;
}

}  // namespace bl
