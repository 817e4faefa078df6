/*
 * Draws one proposed title as a large card and runs its button. An account change clears the held
 * pick and starts a fetch; the reply is stored once the state and the account both still match,
 * and until then the build draws nothing. The button's label and go() both take their choice from
 * action(), which reads the pick and the premium status. While go() waits for a launch, the busy
 * flag turns the icon into a spinner and blocks a second run.
 */
#include "features/home/widgets/tonights_pick.h"

#include <algorithm>
#include <cstdio>

#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/home/widgets/home_views.h"
#include "features/home/widgets/lineup_rails.h"
#include "features/home/widgets/rail_controls.h"
#include "features/player/launch/free_episode.h"
#include "features/player/launch/stream_launch.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/text.h"

namespace bl {
namespace {

// A cap on the card's width, while kWide below is compared with the room offered, not with the
// width the card ends up with.
constexpr double kMaxCard = 900;
constexpr double kWide = 600;
const ui::Color kInk(0xFF0A0A0A);

// Darkens the picture from the bottom up and is fully clear from 68% of the height, so the white
// text stays readable over a bright still. IgnorePointer lets taps through to the picture, which
// lies under it in the stack.
ui::Ref scrim() {
  return ui::IgnorePointer(ui::DecoratedBox(
      {.gradient = ui::Gradient::linear({ui::Color(0xF5050505), ui::Color(0xB3050505), ui::Color(0x00050505)},
                                        ui::Alignment::bottomCenter, ui::Alignment::topCenter, {0, 0.38, 0.68})}));
}

// The language tag and the rating are optional, but the meta text is added in every case, so the
// line is not empty. It wraps when a narrow card can't hold the pieces side by side.
ui::Ref badges(const TonightPick& p) {
  ui::Refs line;
  if (p.amharic)
    line.push_back(
        ui::Box({.padding = ui::Insets::symmetric(7, 3), .decoration = {.color = ui::Color::white, .radius = 5}},
                ui::Text(tr("Amharic"), {.style = AppTypography::body(11, {.color = kInk, .weight = 700})})));
  if (p.pick.meanRating) {
    char rating[16];
    std::snprintf(rating, sizeof rating, "%.1f", *p.pick.meanRating);
    line.push_back(
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                {AppIcon(AppIcons::star, {.size = 14, .color = kRatingAmber}), ui::Gap(4),
                 ui::Text(rating, {.style = AppTypography::body(13, {.color = ui::Color::white, .weight = 600})})}));
  }
  line.push_back(ui::Text(tonightMeta(p.pick), {.style = AppTypography::body(13, {.color = ui::Color(0xD9FFFFFF)})}));
  return ui::Wrap({.spacing = 10, .runSpacing = 6, .crossAxis = ui::CrossAxisAlignment::center}, std::move(line));
}

// fullWidth makes the row take all the width it is offered; otherwise the pill is as wide as its
// icon and label.
ui::Ref button(const std::string& label, bool open, bool busy, bool fullWidth, std::function<void()> onTap) {
  ui::Ref icon =
      busy ? ui::Keyed(ui::Key("tonight-busy"), ui::CircularProgress({.size = 16, .color = kInk, .strokeWidth = 2}))
           : AppIcon(open ? AppIcons::chevronRight : AppIcons::play, {.size = 18, .stroke = 2, .color = kInk});
  ui::Ref pill =
      ui::Box({.padding = ui::Insets::symmetric(20, 11), .decoration = {.color = ui::Color::white, .radius = 999}},
              ui::Row({.mainAxis = ui::MainAxisAlignment::center,
                       .crossAxis = ui::CrossAxisAlignment::center,
                       .mainAxisSize = fullWidth ? ui::MainAxisSize::max : ui::MainAxisSize::min},
                      {icon, ui::Gap(8), ui::Text(label, {.style = AppTypography::head(15, {.color = kInk})})}));
  // A busy button gets an empty callback, so it stays in place with its spinner but starts
  // nothing. go() tests the flag too, which covers callers other than this button.
  return Tactile({.onTap = busy ? std::function<void()>() : onTap, .scale = 0.97}, pill, ui::Key("tonight-go"));
}

}  // namespace

// The play case leaves the switch and shares the last return, so a value outside the listed cases
// also reads "Play".
std::string tonightLabel(TonightAction action) {
  switch (action) {
    case TonightAction::open:
      return tr("Open");
    case TonightAction::free:
      return tr("Play episode 1 free");
    case TonightAction::play:
      break;
  }
  return tr("Play");
}

// The year is the first four characters of the release date: "2019-05-01" with type "MOVIE" gives
// "2019 · Film". A missing or shorter date leaves the kind alone, and a type other than "MOVIE"
// counts as a series.
std::string tonightMeta(const ApiContent& t) {
  const std::string date = t.releaseDate.value_or("");
  const std::string kind = t.contentType == "MOVIE" ? tr("Film") : tr("Series");
  return date.size() >= 4 ? date.substr(0, 4) + " · " + kind : kind;
}

std::unique_ptr<ui::StateBase> TonightsPick::createState() const { return std::make_unique<TonightsPickState>(); }

// The premium listener only asks for a rebuild, because action() reads the status afresh each
// time. The closing accountStep() starts the first fetch without waiting for an account event.
void TonightsPickState::initState() {
  _subs += AuthService::instance().listen([this] { accountStep(); });
  _subs += PremiumStatus::instance().listen([this] {
    if (mounted()) setState([] {});
  });
  accountStep();
}

void TonightsPickState::accountStep() {
  auto user = AuthService::instance().user();
  const std::string account = user ? user->id : "";
  // An unset owner differs from the empty string, so the first call fetches even with nobody
  // signed in. Later events for the same account stop here and keep the pick.
  if (_owner == account) return;
  _owner = account;
  if (_pick) setState([&] { _pick.reset(); });
  base::spawn(base::launch([this, alive = _alive.guard(), account]() -> base::Task<> {
    auto fetching = fetchTonightPick();
    auto pick = co_await fetching;
    // The guard is tested first, since _owner can't be read once the state is gone. If the account
    // goes from "a" to "b" during the fetch, the reply for "a" finds "b" in _owner and is dropped.
    if (alive && _owner == account) setState([&] { _pick = std::move(pick); });
  }));
}

// Needs a pick, as it dereferences _pick unchecked; go() and build() both test for one before
// calling.
TonightAction TonightsPickState::action() const { return tonightAction(*_pick, PremiumStatus::instance().premium()); }

// Does nothing when not busy, so the launch callback and the end of go() can both call it without
// a needless rebuild.
void TonightsPickState::settle() {
  if (_busy) setState([&] { _busy = false; });
}

base::Task<> TonightsPickState::go() {
  if (!_pick || _busy) co_return;
  ui::Context& cx = context();
  auto alive = _alive.guard();
  // Copied because an account change during an await resets _pick, and the title is still needed
  // afterwards.
  const ApiContent t = _pick->pick;
  const std::string picture = homePictureOf(t);
  if (AuthService::instance().user()) tonightPickTapped(t.contentId);
  const TonightAction what = action();
  // Opening the page awaits nothing, so it returns before the busy flag is set and has nothing to
  // settle.
  if (what == TonightAction::open) {
    openContentDetail(cx, t.contentId);
    co_return;
  }
  setState([&] { _busy = true; });
  // Handed to the launch, which may call it at a later time; the guard keeps it from touching a
  // state that is gone.
  auto settled = [this, alive] {
    if (alive) settle();
  };
  try {
    if (what == TonightAction::free) {
      auto finding = FreeEpisode::of(t.contentId);
      std::optional<FreePlace> place = co_await finding;
      // Both the context and the members may be gone after the wait, so this test comes before any
      // use of them.
      if (!alive) co_return;
      // With no free episode to be found, the tap still leads somewhere: the busy state ends and
      // the title's page opens.
      if (!place) {
        settle();
        openContentDetail(cx, t.contentId);
        co_return;
      }
      auto starting = startFreeEpisode(LaunchView(&cx, alive), settled, *place, picture, t.title, t.poster);
      co_await starting;
    } else {
      StreamLaunchOptions options;
      options.unlockPosterUrl = t.poster;
      options.runtimeMinutes = t.runtimeMinutes;
      options.onSettled = settled;
      auto starting = startStream(LaunchView(&cx, alive), t.contentId, picture, t.title, std::move(options));
      co_await starting;
    }
  } catch (const std::exception&) {
    // The launch tells the viewer itself; the row only stops showing busy.
  }
  // Covers a launch that threw or ended without calling its settled callback.
  if (alive) settle();
}

ui::Ref TonightsPickState::build(ui::Context&) {
  if (!_pick) return ui::Nothing();
  // The layout callback below captures this copy, so it doesn't depend on _pick still being set
  // when it runs.
  const TonightPick p = *_pick;
  const std::string label = tonightLabel(action());
  const bool open = action() == TonightAction::open;
  const bool busy = _busy;
  ui::Ref card = ui::LayoutBuilder([this, p, label, open, busy](ui::Context& cx, const ui::Constraints& k) {
    const double available = k.maxWidth;
    const double w = std::min(available, kMaxCard);
    // The shape follows the room offered: 1200 gives a card of 900 by 506.25 at 16:9, while 360
    // gives 360 by 450, taller than wide to leave room for the text.
    const double h = available >= kWide ? w * 9 / 16 : w * 5 / 4;
    const ApiContent& t = p.pick;
    ui::Refs lines = {badges(p), ui::Gap(8),
                      ui::Text(t.title, {.style = AppTypography::head(26, {.color = ui::Color::white, .weight = 700}),
                                         .maxLines = 2,
                                         .overflow = ui::TextOverflow::ellipsis})};
    // A plot that is missing or only blanks adds neither text nor gap.
    if (std::string plot = trimText(t.plotSummary.value_or("")); !plot.empty()) {
      lines.push_back(ui::Gap(6));
      lines.push_back(ui::Text(plot, {.style = AppTypography::prose(ui::Color(0xD9FFFFFF), 14),
                                      .maxLines = 2,
                                      .overflow = ui::TextOverflow::ellipsis}));
    }
    lines.push_back(ui::Gap(14));
    lines.push_back(button(label, open, busy, available < kWide, [this] { base::spawn(go()); }));
    const std::int64_t id = t.contentId;
    // The picture opens the title's page: it is called by the title.
    ui::Ref picture = Tactile({.onTap = [&cx, id] { openContentDetail(cx, id); }, .scale = 0.99, .semanticLabel = t.title},
                              HomeStill(homePictureOf(t), w), ui::Key("tonight-picture"));
    // Keeps the card at its own width on the left where the column is wider than 900. The text and
    // button come last in the stack, so they lie above the picture and the scrim.
    return ui::Align(
        {.alignment = ui::Alignment::topLeft},
        ui::Sized({.width = w, .height = h},
                  ui::ClipRRect(ui::Radius(22),
                                ui::Stack({.fit = ui::StackFit::expand},
                                          {picture, scrim(),
                                           ui::Positioned({.left = 20, .right = 20, .bottom = 20},
                                                          ui::Column({.crossAxis = ui::CrossAxisAlignment::start,
                                                                      .mainAxisSize = ui::MainAxisSize::min},
                                                                     std::move(lines)))}))));
  });
  std::optional<std::string> tagline;
  // An empty reason is passed on as no tagline at all, not as a blank one.
  if (!p.reason.empty()) tagline = p.reason;
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                    {ui::make<RailHeading>(RailHeadingOptions{.title = view().title, .tagline = tagline}), ui::Gap(12),
                     ui::Padding({.horizontal = 16}, card), ui::Gap(30)});
}

}  // namespace bl
