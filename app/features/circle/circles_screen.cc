#include "features/circle/circles_screen.h"

#include <cmath>
#include <exception>
#include <optional>
#include <variant>
#include <vector>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/retry_button.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/auth/login_screen.h"
#include "features/circle/chat/circle_chat_screen.h"
#include "features/circle/circle_activity_screen.h"
#include "features/circle/data/circle_api.h"
#include "features/circle/data/circle_cache.h"
#include "features/circle/data/circle_unread.h"
#include "features/circle/widgets/chat_views.h"
#include "features/shell/desktop_shell.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// The smallest list pane and its divider, and the smallest chat pane.
constexpr double kListPane = 280, kDivider = 1, kChatPane = 320;

std::shared_ptr<ui::Route> pageOf(ui::Ref screen) {
  return ui::pageRoute({.builder = [screen](ui::Context&) { return screen; }});
}

class CirclesState : public ui::State<CirclesScreen> {
 public:
  void initState() override {
    base::spawn(_hydrate());
    base::spawn(_load());
  }

  ui::Ref build(ui::Context& cx) override {
    const bool desktop = DesktopShell::of(cx);
    return ui::LayoutBuilder([this, desktop](ui::Context& cx, const ui::Constraints& box) -> ui::Ref {
      const double width = std::isfinite(box.maxWidth) ? box.maxWidth : ui::MediaQuery::of(cx).size.width;
      const bool two = circlesTwoPanes(desktop, width);
      if (!two || !_selected) return listPane(cx, two);
      const CircleListItem row = *_selected;
      CircleChatArgs args{
          .circleId = row.id, .name = row.name, .memberCount = row.memberCount, .inPane = true, .onGone = [this] {
            setState([&] { _selected.reset(); });
            base::spawn(_load());
          }};
      return ui::Row(
          {.crossAxis = ui::CrossAxisAlignment::stretch},
          {ui::Sized({.width = std::max(kListPane, width * 0.36)}, listPane(cx, two)),
           ui::Box({.width = kDivider, .decoration = {.color = c(cx).line}}),
           ui::Expanded(ui::make<CircleChatScreen>(std::move(args), ui::Key("pane-" + std::to_string(row.id))))});
    });
  }

 private:
  base::Task<> _hydrate() {
    auto alive = _alive.guard();
    auto loading = CircleCache::instance().load();
    co_await loading;
    if (!alive || !mounted() || _circles) co_return;
    if (auto cached = CircleCache::instance().inbox(); cached && !cached->empty())
      setState([&] { _circles = std::move(*cached); });
  }

  // Each read stands on its own: a failing feed never hides a good inbox.
  base::Task<> _load() {
    if (!AuthService::instance().user()) {
      setState([&] { _circles = std::vector<CircleListItem>(); });
      co_return;
    }
    auto alive = _alive.guard();
    auto circlesRead = CircleApi::circles();
    auto activityRead = CircleApi::activity();
    std::optional<std::vector<CircleListItem>> circles;
    std::optional<std::vector<ActivityItem>> activity;
    std::exception_ptr failure;
    try {
      circles = co_await circlesRead;
    } catch (...) {
      failure = std::current_exception();
    }
    try {
      activity = co_await activityRead;
    } catch (...) {
    }
    if (!alive || !mounted()) co_return;
    setState([&] {
      if (circles) {
        _circles = *circles;
        _error = nullptr;
      } else if (!_circles) {
        _error = failure;
      }
      _latest = activity && !activity->empty() ? std::optional(activity->front()) : std::nullopt;
    });
    if (circles) CircleCache::instance().saveInbox(std::move(*circles));
  }

  base::Task<> _signIn() {
    auto alive = _alive.guard();
    auto pushed = ui::Navigator::of(context()).push(pageOf(ui::make<LoginScreen>()));
    co_await pushed;
    if (alive && mounted() && AuthService::instance().user()) base::spawn(_load());
  }

  base::Task<> _openCircle(CircleListItem row, bool twoPanes) {
    auto alive = _alive.guard();
    if (twoPanes) {
      setState([&] { _selected = row; });
      base::spawn(CircleUnread::instance().refresh());
      co_return;
    }
    CircleChatArgs args{.circleId = row.id, .name = row.name, .memberCount = row.memberCount};
    auto pushed = ui::Navigator::of(context()).push(pageOf(ui::make<CircleChatScreen>(std::move(args))));
    co_await pushed;
    if (alive && mounted()) base::spawn(_load());
    base::spawn(CircleUnread::instance().refresh());
  }

  ui::Ref listPane(ui::Context& cx, bool twoPanes) {
    const AppColors& p = c(cx);
    ui::Ref header = ui::Padding(
        {.horizontal = 16, .vertical = 12},
        ui::Row(
            {.crossAxis = ui::CrossAxisAlignment::center},
            {ui::Expanded(
                 ui::Semantics({.role = ui::SemanticsRole::heading},
                               ui::Text(tr("Circles"), {.style = AppTypography::head(22, {.color = p.text})}))),
             CirclePill(
                 tr("Activity"),
                 [this] { base::spawn(ui::Navigator::of(context()).push(pageOf(ui::make<CircleActivityScreen>()))); },
                 "circles-activity")}));
    return ui::Box({.decoration = {.color = p.background}}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                                       {header, ui::Expanded(body(cx, twoPanes))}));
  }

  ui::Ref body(ui::Context& cx, bool twoPanes) {
    const AppColors& p = c(cx);
    auto muted = [&](const std::string& t) {
      return ui::Text(t, {.style = AppTypography::body(13, {.color = p.mutedText}), .align = ui::TextAlign::center});
    };
    if (!_circles && !_error) return ui::Keyed(ui::Key("circles-loading"), ChatSkeleton());
    if (!_circles)
      return ui::Center(
          ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                     {muted(tr("Your circles didn't load")), ui::Gap(12),
                      ui::Keyed(ui::Key("circles-retry"),
                                RetryButton({.retry = [this] { return _load(); }, .label = tr("Retry")}))}));
    if (!AuthService::instance().user())
      return ui::Center(ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                                   {muted(tr("Sign in to chat with your circles")), ui::Gap(12),
                                    CirclePill(
                                        tr("Sign in"), [this] { base::spawn(_signIn()); }, "circles-sign-in")}));
    if (_circles->empty()) return ui::Center(muted(tr("No circles yet")));
    auto rows = std::make_shared<std::vector<CircleListItem>>(*_circles);
    const bool hasLatest = _latest.has_value();
    const std::optional<ActivityItem> latest = _latest;
    return ui::LazyList({.itemCount = static_cast<int>(rows->size()) + (hasLatest ? 1 : 0),
                         .builder = [this, rows, hasLatest, latest, twoPanes](ui::Context& cx, int index) -> ui::Ref {
                           if (hasLatest && index == 0) return latestRow(cx, *latest);
                           return row(cx, (*rows)[static_cast<std::size_t>(index - (hasLatest ? 1 : 0))], twoPanes);
                         }});
  }

  ui::Ref latestRow(ui::Context& cx, const ActivityItem& a) {
    const std::string who = a.actor ? a.actor->label() : tr("Someone");
    return ui::Padding({.horizontal = 16, .vertical = 6},
                       ui::Text(who + " · " + a.verb + (a.title ? " · " + *a.title : std::string()),
                                {.style = AppTypography::body(12, {.color = c(cx).mutedText}),
                                 .maxLines = 1,
                                 .overflow = ui::TextOverflow::ellipsis}));
  }

  ui::Ref row(ui::Context& cx, const CircleListItem& item, bool twoPanes) {
    const AppColors& p = c(cx);
    const bool selected = _selected && _selected->id == item.id;
    std::string preview = item.lastPreview.value_or("");
    if (item.lastAuthor && !preview.empty()) preview = *item.lastAuthor + ": " + preview;
    ui::Refs right;
    if (item.unread > 0)
      right.push_back(
          ui::Box({.padding = ui::Edges{.horizontal = 7, .vertical = 2},
                   .decoration = {.color = p.brand, .radius = ui::Radius(10)}},
                  ui::Text(std::to_string(item.unread), {.style = AppTypography::head(11, {.color = p.onPrimary})})));
    const std::string initial = item.name.empty() ? "?" : upperText(item.name.substr(0, 1));
    std::string label = item.name;
    if (item.unread > 0) label += ", " + trf("{0} unread", {std::to_string(item.unread)});
    ui::Ref content = ui::Row(
        {.crossAxis = ui::CrossAxisAlignment::center},
        {CircleFace(40, item.image, initial), ui::Gap(12),
         ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                                 {ui::Text(item.name, {.style = AppTypography::head(15, {.color = p.text}),
                                                       .maxLines = 1,
                                                       .overflow = ui::TextOverflow::ellipsis}),
                                  ui::Text(preview, {.style = AppTypography::body(13, {.color = p.mutedText}),
                                                     .maxLines = 1,
                                                     .overflow = ui::TextOverflow::ellipsis})})),
         ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(right))});
    return ui::Keyed(ui::Key("circle-row-" + std::to_string(item.id)),
                     Tactile({.onTap = [this, item, twoPanes] { base::spawn(_openCircle(item, twoPanes)); },
                              .semanticLabel = label,
                              .selected = twoPanes ? std::optional(selected) : std::nullopt},
                             ui::Box({.padding = ui::Edges{.horizontal = 16, .vertical = 10},
                                      .decoration = {.color = selected ? p.muted : ui::Color(0x00000000)}},
                                     content)));
  }

  std::optional<std::vector<CircleListItem>> _circles;
  std::exception_ptr _error;
  std::optional<ActivityItem> _latest;
  std::optional<CircleListItem> _selected;
  base::AliveFlag _alive;
};

}  // namespace

bool circlesTwoPanes(bool desktop, double width) { return desktop && width - (kListPane + kDivider) >= kChatPane; }

std::unique_ptr<ui::StateBase> CirclesScreen::createState() const { return std::make_unique<CirclesState>(); }

}  // namespace bl
