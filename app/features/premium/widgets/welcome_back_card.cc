/*
 * Offers a signed-in viewer a free day of Premium, then shows the day as running, and draws
 * nothing once closed. The variant _state picks the face: check() fills it when the viewer
 * changes, start() turns the offer into the running day, and close() empties it. build() wraps
 * what face() draws in a size and a fade animation. The coroutines can outlast the card, so after
 * a wait they look at their alive guard and at mounted() before touching it.
 */
#include "features/premium/widgets/welcome_back_card.h"

#include <ctime>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/premium/data/country_promo.h"
#include "features/premium/data/welcome_back.h"
#include "features/premium/premium_screen.h"
#include "core/widgets/view_link_messenger.h"
#include "platform/clock_format/clock_format.h"
#include "ui/animation/implicit.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

// Goes by local calendar dates, not by hours left: at 23:00 an end two hours away is "tomorrow at
// 01:00". From the second day on only the time is given.
std::string welcomeBackEnds(std::int64_t untilMs, std::int64_t nowMs, bool twentyFour) {
  const std::time_t end = std::time_t(untilMs / 1000), now = std::time_t(nowMs / 1000);
  std::tm e{}, n{};
  localtime_r(&end, &e);
  localtime_r(&now, &n);
  const std::string time = platform::timeOfDay(e.tm_hour, e.tm_min, twentyFour);
  // Whole calendar days from today to the end's date.
  std::tm a{.tm_mday = n.tm_mday, .tm_mon = n.tm_mon, .tm_year = n.tm_year};
  std::tm b{.tm_mday = e.tm_mday, .tm_mon = e.tm_mon, .tm_year = e.tm_year};
  // Both dates are set to noon so that the time of day drops out of the difference. Rounding then
  // absorbs an hour gained or lost between them: 23 hours over 24 is 0.96, which gives 1.
  a.tm_hour = b.tm_hour = 12;
  const long days = std::lround(std::difftime(std::mktime(&b), std::mktime(&a)) / 86400.0);
  if (days == 0) return trf("today at {0}", {time});
  if (days == 1) return trf("tomorrow at {0}", {time});
  return time;
}

namespace {

// Returns a copy of the id, so it can be compared later, after the user has changed or signed out.
std::optional<std::string> viewerId() {
  const auto& user = AuthService::instance().user();
  return user ? std::optional(user->id) : std::nullopt;
}

class WelcomeBackCardState : public ui::State<WelcomeBackCard> {
 public:
  void initState() override {
    _auth = AuthService::instance().listen([this] { authChanged(); });
    // Run once by hand for the viewer already signed in when the card appears; the listener is
    // there for later changes.
    authChanged();
  }
  // Drops the subscription, whose callback holds this, so no auth change is delivered to a
  // disposed card.
  void dispose() override { _auth = {}; }
  ui::Ref build(ui::Context& cx) override;

 private:
  void authChanged() {
    if (!mounted()) return;
    const auto id = viewerId();
    // Auth news about the same viewer is ignored. Otherwise it would ask the service again and
    // could replace a face that was just claimed or closed.
    if (_started && id == _seen) return;
    _started = true;
    _seen = id;
    if (id) base::spawn(check(*id));
    else setState([&] { _state = WelcomeBackNone{}; });
  }
  base::Task<> check(std::string id) {
    auto alive = _alive.guard();
    WelcomeBack answer = co_await WelcomeBackApi::check();
    // An answer for a viewer who has since left is dropped: if A signs out and B signs in while
    // A's check is under way, only B's answer may set the face.
    if (!alive || !mounted() || _seen != id) co_return;
    setState([&] { _state = answer; });
  }
  base::Task<> start() {
    // A second tap during a claim ends here, so one claim runs at a time.
    if (_busy) co_return;
    auto alive = _alive.guard();
    setState([&] {
      _busy = true;
      _failed = false;
    });
    // Stays empty when the claim throws, and that is what the code below takes as failure. The
    // offer then remains, with its error line, and can be tried again.
    std::optional<WelcomeBackOn> on;
    try {
      on = co_await WelcomeBackApi::claim();
    } catch (...) {
    }
    if (!alive || !mounted()) co_return;
    setState([&] {
      if (on) _state = *on;
      else _failed = true;
      _busy = false;
    });
    // The claim has changed what the viewer may do, so the shared Premium status is loaded anew
    // for whatever else reads it.
    if (on) base::spawn(PremiumStatus::instance().refresh());
  }
  base::Task<> keep() {
    auto alive = _alive.guard();
    std::optional<CountryPromo> promo = co_await loadCountryPromo();
    if (!alive || !mounted()) co_return;
    // With no country offer, or with one for ET, the Premium screen opens in the app. Other
    // countries go to their own page on the website.
    if (!promo || promo->country == "ET") {
      co_await openPremium(context());
      co_return;
    }
    // Handed over by pointer, so it has to live until the opening is done. That is why the task is
    // awaited here and not spawned.
    ViewLinkMessenger messenger(&context(), alive);
    auto opening = openLinkOrSay(&messenger, siteRoot() + "/premium/" + promo->slug(), tr("the payment page"));
    co_await opening;
  }
  void close() {
    // The face goes first and the dismissal is sent without waiting, so the card closes at once
    // however slow the service is.
    setState([&] { _state = WelcomeBackNone{}; });
    base::spawn(WelcomeBackApi::dismiss());
  }
  ui::Ref face(ui::Context& cx);

  WelcomeBack _state = WelcomeBackNone{};
  bool _busy = false, _failed = false, _started = false;
  std::optional<std::string> _seen;
  base::Subscription _auth;
  base::AliveFlag _alive;
};

ui::Ref WelcomeBackCardState::face(ui::Context& cx) {
  const AppColors& p = c(cx);
  // Null means the offer, as build() does not call this when there is nothing to show.
  const auto* on = std::get_if<WelcomeBackOn>(&_state);
  const std::string title = on ? tr("Your free Premium day is on") : tr("Welcome back. Here is a free day of Premium.");
  const std::string line =
      on ? trf("Until {0}. Keep it going with your local payment.",
               {welcomeBackEnds(on->until, base::clock().wallMs(), platform::uses24HourClock())})
         : tr("Stream or download anything for 24 hours.");
  ui::Refs texts = {ui::Text(title, {.style = AppTypography::head(16, {.color = p.text, .weight = 700})}), ui::Gap(4),
                    ui::Text(line, {.style = AppTypography::prose(p.mutedText, 13)})};
  if (!on && _failed) {
    texts.push_back(ui::Gap(6));
    texts.push_back(ui::Text(tr("Could not start it. Try again in a minute."),
                             {.style = AppTypography::body(12.5, {.color = p.danger})}));
  }
  const std::string label = on ? tr("Keep Premium") : _busy ? tr("Starting…") : tr("Start my free day");
  ui::Refs pill = {ui::Text(label, {.style = AppTypography::body(13, {.color = p.background, .weight = 700})})};
  if (on) {
    pill.push_back(ui::Gap(4));
    pill.push_back(AppIcon(AppIcons::chevronRight, {.size = 15, .color = p.background}));
  }
  ui::Ref pillFace = ui::Box({.height = 38,
                              .padding = ui::Insets::symmetric(16, 0),
                              .decoration = {.color = p.ring, .radius = 999},
                              .alignment = ui::Alignment::center},
                             ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(pill)));
  // Left empty while a claim is running. The same emptiness marks the button as disabled for
  // screen readers below, so the two cannot disagree.
  std::function<void()> tap;
  if (on) tap = [this] { base::spawn(keep()); };
  else if (!_busy) tap = [this] { base::spawn(start()); };
  ui::Ref button = ui::Semantics({.flags = {.enabled = bool(tap)}},
                                 Tactile({.onTap = tap, .semanticLabel = label},
                                         ui::IntrinsicWidth(_busy ? ui::Opacity(0.6, pillFace) : pillFace),
                                         ui::Key("welcome-back-action")));
  texts.push_back(ui::Gap(12));
  texts.push_back(ui::Align({.alignment = ui::Alignment::centerLeft}, button));
  ui::Ref close = Tactile({.onTap = [this] { this->close(); }, .scale = 0.9, .semanticLabel = tr("Close")},
                          ui::Padding({.all = 6}, AppIcon(AppIcons::close, {.size = 16, .color = p.mutedText})),
                          ui::Key("welcome-back-close"));
  ui::Ref badge = ui::Box({.width = 40,
                           .height = 40,
                           .decoration = {.color = p.ring.withOpacity(0.18), .shape = ui::Shape::circle},
                           .alignment = ui::Alignment::center},
                          AppIcon(AppIcons::crown, {.size = 20, .color = p.ring}));
  return ui::Padding(
      {.left = 16, .top = 8, .right = 16, .bottom = 8},
      ui::Box({.padding = ui::Insets::all(16),
               .decoration = {.gradient = ui::Gradient::linear({p.ring.withOpacity(0.16), p.card}),
                              .radius = 18,
                              .border = ui::Border::all(p.ring.withOpacity(0.3), 1)}},
              ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                      {badge, ui::Gap(12),
                       ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts))),
                       close})));
}

ui::Ref WelcomeBackCardState::build(ui::Context& cx) {
  const bool none = std::holds_alternative<WelcomeBackNone>(_state);
  // Keyed by face, so a change of face fades over while the height follows.
  const char* faceKey = none                                                ? "welcome-back-none"
                        : std::holds_alternative<WelcomeBackOffer>(_state) ? "welcome-back-offer"
                                                                           : "welcome-back-on";
  // Busy and failed leave the key as it is, so they redraw the offer in place without a fade. An
  // empty box stands for no face, which gives the switcher something to change to and the height
  // something to shrink to.
  ui::Ref child = ui::Keyed(ui::Key(faceKey), none ? ui::Sized({.width = 0, .height = 0}) : face(cx));
  // Read at each build, so a change of the setting takes effect with the next face; 0 makes the
  // switch immediate.
  const std::int64_t ms = ui::reducedMotion() ? 0 : 220;
  return ui::AnimatedSize(
      {.durationMs = ms, .curve = ui::Curves::easeOut, .alignment = ui::Alignment::topCenter},
      ui::AnimatedSwitcher({.durationMs = ms,
                            .switchInCurve = ui::Curves::easeOut,
                            .switchOutCurve = ui::Curves::easeOut,
                            // Only the face coming in sizes the card; the one going fades over it.
                            .layout = [](ui::Ref current, ui::Refs previous) {
                              ui::Refs layers;
                              // Held at both sides, the outgoing face keeps the card's full width
                              // while it fades. Being positioned, it has no say in the size of the
                              // stack.
                              for (ui::Ref& p : previous)
                                layers.push_back(ui::Positioned({.left = 0, .top = 0, .right = 0}, std::move(p)));
                              layers.push_back(std::move(current));
                              return ui::Stack({.alignment = ui::Alignment::topCenter, .clip = false}, std::move(layers));
                            }},
                           child));
}

}  // namespace

std::unique_ptr<ui::StateBase> WelcomeBackCard::createState() const {
  return std::make_unique<WelcomeBackCardState>();
}

}  // namespace bl
