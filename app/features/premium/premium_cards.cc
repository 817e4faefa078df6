// The checkout panel, the backdrop and the cards that lead each mode.
#include <cmath>
#include <memory>
#include <optional>

#include "core/cdn_image.h"
#include "core/edition.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/tactile.h"
#include "features/premium/data/payment_rules.h"
#include "features/premium/premium_parts.h"
#include "ui/built_in_turns.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/idle_work.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/stage.h"

namespace bl::premium {

namespace {

constexpr ui::Color kWhite(0xFFFFFFFF);
ui::Color white(double a) { return kWhite.withOpacity(a); }

// Centres the lines within the text itself, so it also works where a stretching column gives the
// text the full width.
ui::Ref centred(std::string s, ui::TextStyle style) {
  return ui::Text(std::move(s), {.style = std::move(style), .align = ui::TextAlign::center});
}

ui::Ref head(std::string s) { return centred(std::move(s), AppTypography::head(15, {.color = kWhite, .weight = 600})); }
ui::Ref sub(std::string s) { return ui::Padding({.top = 4}, centred(std::move(s), prose(13, 0.45, {}, 1.45))); }
ui::Ref note(std::string s) { return centred(std::move(s), prose(12, 0.35, {}, 1.45)); }

Moment momentOf(std::int64_t ms) { return Moment(std::chrono::milliseconds(ms)); }

// What one face of the checkout panel shows, in the order CheckoutPanel lays it out: headline,
// lines under it, buttons, then a small note. Empty lists and an absent note take no room.
struct PanelRow {
  std::string head;
  ui::Refs subs;
  ui::Refs buttons;
  std::optional<std::string> note;
};

// Picks the panel's face by the first case that fits, so the order of the returns matters. Being
// signed out wins over everything, then come the Patreon faces, then the rails that aren't
// available yet, and what is left is a real order. The offer pointer is followed without a check,
// so it must be set.
PanelRow panelRow(const CheckoutArgs& a) {
  const PremiumOffer& offer = *a.offer;
  const PatreonInfo& p = offer.patreon;
  // Nothing can be bought before signing in, so this face keeps the plan's headline but has
  // sign-in as its one button. The UPI notice still shows on the India rail, and a family plan on
  // the Patreon rail gets no note.
  if (!a.signedIn) {
    PanelRow r{checkoutHeadline(a),
               {sub(tr("Sign in to continue — it takes a few seconds."))},
               {PillButton({.label = tr("Sign in to subscribe"), .onTap = a.onSignIn, .primary = true})},
               {}};
    if (a.rail == PayRail::india) r.subs.push_back(ui::Padding({.top = 12}, UpiGooglePayNotice()));
    if (a.family && a.rail != PayRail::patreon)
      r.note = tr("Pay with Telebirr in Ethiopia, UPI in India, or crypto where available.");
    else if (!a.family)
      r.note =
          tr("Direct plans use Telebirr in Ethiopia, UPI in India, or crypto where available. Card and PayPal are "
             "Patreon-only.");
    return r;
  }
  // A gift has to be tested before the active membership below: a viewer whose own Patreon is
  // active can still buy one for a friend, and would otherwise get the "already active" face,
  // which has no button.
  if (a.rail == PayRail::patreon && a.gift)
    return {tr("Gift a Patreon membership"),
            {sub("Buy the gift on Patreon with card or PayPal. Patreon gives you a link to send; your friend redeems "
                 "it, then "
                 "connects Patreon on Brisalune and Premium switches on.")},
            {PillButton({.label = tr("Gift on Patreon"), .onTap = a.onPatreon, .primary = true, .external = true})},
            tr("Patreon handles the payment and the link. A gift has to be redeemed within 90 days.")};
  // An active membership leaves nothing to buy, so this face has no buttons. When patreonPaidLine
  // has nothing to tell, a general confirmation stands in for it.
  if (a.rail == PayRail::patreon && p.active)
    return {p.tier == "family" ? tr("Your Patreon Family Plan is active") : tr("Patreon Premium is active"),
            {sub(patreonPaidLine(p).value_or(tr("Your Patreon membership is connected and confirmed.")))},
            {},
            {}};
  // The viewer isn't known to be an active member here. Being linked but not active is its own
  // state: the account is connected and the membership is still being checked, so the text stops
  // asking to connect and the second button offers another check.
  if (a.rail == PayRail::patreon) {
    const std::string line = p.linked ? tr("Patreon is connected. Your membership is being checked now.")
                             : a.patreonOffer.family
                                 ? tr("Pay on Patreon with the email you use here and your family plan switches on by "
                                      "itself. Another email? Connect that Patreon account below.")
                                 : tr("Pay on Patreon with the email you use here and Premium switches on by itself. "
                                      "Another email? Connect that Patreon account below.");
    const std::string connect = a.connecting ? tr("Connecting…")
                                : p.linked   ? tr("Check membership again")
                                             : tr("Connect Patreon account");
    // Both buttons stay in every state of this face, so a linked viewer can still go and pay. The
    // second is marked external just while it would start connecting an account: once linked, or
    // while connecting, the mark is gone.
    return {checkoutHeadline(a),
            {sub(line)},
            {PillButton({.label = tr("Continue on Patreon"), .onTap = a.onPatreon, .primary = true, .external = true}),
             PillButton({.label = connect,
                         .onTap = a.onConnectPatreon,
                         .busy = a.connecting,
                         .external = !p.linked && !a.connecting})},
            tr("Card and PayPal are handled by Patreon. It renews every month or year until cancelled there.")};
  }
  // From here on the rail isn't Patreon, as each Patreon case has returned above. A rail that
  // can't take payments yet sends the viewer to one that can, instead of showing a checkout
  // button.
  if (a.rail == PayRail::world && !offer.worldAvailable)
    return {tr("Crypto is coming soon"),
            {sub(tr("Pay with Telebirr today — crypto is on the way."))},
            {PillButton({.label = tr("Use Telebirr"), .onTap = a.onUseTelebirr})},
            {}};
  // Two flags choose among four lines: paused or not yet open, and with or without crypto as
  // another way to pay. Crypto is offered first and as the primary button when it's available;
  // Telebirr is offered in each case.
  if (a.rail == PayRail::india && !offer.indiaAvailable) {
    const bool paused = offer.indiaPaused, world = offer.worldAvailable;
    const std::string line = paused ? (world ? tr("Pay with Telebirr or crypto today. UPI will be back soon.")
                                             : tr("Pay with Telebirr today. UPI will be back soon."))
                                    : (world ? tr("Pay with Telebirr or crypto today — UPI is on the way.")
                                             : tr("Pay with Telebirr today — UPI is on the way."));
    PanelRow r{
        paused ? tr("UPI payments are paused for now") : tr("India payments are coming soon"), {sub(line)}, {}, {}};
    if (world)
      r.buttons.push_back(PillButton({.label = tr("Pay with crypto"), .onTap = a.onPayWithCrypto, .primary = true}));
    r.buttons.push_back(PillButton({.label = tr("Use Telebirr"), .onTap = a.onUseTelebirr}));
    return r;
  }
  PanelRow r{checkoutHeadline(a), {}, {}, {}};
  std::string action;
  switch (a.rail) {
    case PayRail::ethiopia:
      r.subs.push_back(sub(tr("Pay with Telebirr in under a minute.")));
      action = tr("Continue with Telebirr");
      break;
    case PayRail::india:
      r.subs.push_back(sub(tr("Pay by UPI on the secure payment page, then enter your 12-digit UTR there.")));
      r.subs.push_back(ui::Padding({.top = 12}, UpiGooglePayNotice()));
      action = tr("Pay with UPI");
      break;
    // Patreon has returned above, so in practice this is the crypto rail. A new rail added to the
    // enum would land here too and show the crypto text unless it gets a case of its own.
    default:
      r.subs.push_back(sub(tr("USDT, BTC, ETH and more — you finish on OxaPay's secure page.")));
      action = tr("Pay with crypto");
      break;
  }
  // A Telebirr order is paid in the app, so only the hosted rails name the browser.
  r.buttons.push_back(PillButton({.label = a.starting ? tr("Starting your order…") : action,
                                  .onTap = a.starting ? std::function<void()>{} : a.onCheckout,
                                  .busy = a.starting,
                                  .primary = true,
                                  .external = a.rail != PayRail::ethiopia}));
  // A family plan gets a note on every rail that reaches this point, with crypto naming the
  // network's confirmation. Otherwise the rails that open the browser say so, and a plain Telebirr
  // order has no note.
  if (a.family)
    r.note = a.rail == PayRail::world ? tr("The family plan starts once the network confirms your payment.")
                                      : tr("The family plan starts once your payment is confirmed.");
  else if (a.rail != PayRail::ethiopia)
    r.note = tr("Checkout opens ") + std::string(kServiceHost) +
             tr(" in your browser. Premium unlocks on this device as soon as it is paid.");
  return r;
}

}  // namespace

// Names what is being bought and its price. The Patreon rail has its own title and monthly price
// and returns before the plan is looked at, so it needs no chosen plan; the other rails ask for
// one when it's missing.
std::string checkoutHeadline(const CheckoutArgs& a) {
  if (a.rail == PayRail::patreon) return a.patreonOffer.title + " — " + money(a.patreonOffer.monthlyUsdMinor, "USD");
  if (!a.plan) return tr("Choose a plan");
  // Free days from the campaign and from early renewal add up into one number. With 5 from the
  // campaign and 3 from renewal the headline says "+ 8 days free"; with neither, the plan's name
  // and price stand alone.
  const std::int64_t extra = bonusDays(a.campaign, a.plan->code) + a.renewalDays;
  // A price text handed in by the caller goes before the plan's own price, which depends on the
  // rail and on whether this is a gift.
  const std::string price = a.priceText.value_or(a.plan->priceOn(a.rail, a.gift).value_or(""));
  if (extra > 0) return trf("{0} + {1} days free — {2}", {tr(a.plan->name), extra, price});
  return tr(a.plan->name) + " — " + price;
}

// Lays out the face that panelRow chose, top to bottom, in a dark box with the help link beneath
// it. The link lies outside the box and doesn't depend on the face, so help can be reached from
// all of them.
ui::Ref CheckoutPanel(CheckoutArgs a) {
  PanelRow r = panelRow(a);
  ui::Refs column = {head(r.head)};
  for (auto& s : r.subs) column.push_back(std::move(s));
  if (!r.buttons.empty()) {
    column.push_back(ui::Gap(14));
    // The gap goes before each button but the first, so two buttons have a single gap between them
    // and none trails after the last.
    for (std::size_t i = 0; i < r.buttons.size(); ++i) {
      if (i) column.push_back(ui::Gap(10));
      column.push_back(r.buttons[i]);
    }
  }
  if (r.note) {
    column.push_back(ui::Gap(10));
    column.push_back(note(*r.note));
  }
  ui::Ref box =
      ui::Box({.padding = ui::Insets::all(18),
               .decoration = {.color = ui::Color(0x8C000000), .radius = 16, .border = ui::Border::all(white(0.12), 1)}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                         std::move(column)));
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
      {box, ui::Gap(14),
       ui::Center(Tactile({.onTap = a.onHelp, .scale = 0.955, .semanticLabel = tr("Need help? We answer fast.")},
                          ui::Text(tr("Need help? We answer fast."), {.style = prose(12.5, 0.45)})))});
}

// ---- the backdrop

namespace {

// The pictures a wall's layout asks for (their decode follows its width), told to what holds it.
using WallPictures = std::shared_ptr<std::vector<ui::ImageSource>>;

// Draws the posters as a tilted grid of four columns, for looks alone: it takes no touches and is
// left out of the semantics. Tile sizes come from the width, so the pictures are known only once
// the wall has been laid out, and that is when they are written to the shared list. A null list
// means nobody waits for them.
ui::Ref wallOf(std::vector<std::string> posters, WallPictures told) {
  return ui::IgnorePointer(ui::ExcludeSemantics(ui::ClipRect(ui::LayoutBuilder([posters, told](
                                                                                    ui::Context& cx,
                                                                                    const ui::Constraints& box) {
    const double W = box.maxWidth;
    // Four tiles and three gaps of 8 fill the box's width plus 64 on either side. At a width of
    // 400 a tile is (400 + 128 - 24) / 4 = 126 wide and 189 high, and a row measures 4 * 126 + 24
    // = 528, the same as the width given to the wall below.
    const double t = (W + 128 - 3 * 8) / 4;
    const std::size_t n = posters.size();
    // Rounds up, so a part-filled row still counts: 10 posters give (10 + 3) / 4 = 3 rows.
    const std::size_t rows = (n + 3) / 4;
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    if (told) told->clear();
    ui::Refs lines;
    for (std::size_t r = 0; r < rows; ++r) {
      ui::Refs slots;
      for (std::size_t col = 0; col < 4; ++col) {
        const std::size_t j = r * 4 + col;
        // Slots past the last poster stay empty but keep their size, so the last row lines up with
        // the others. With 10 posters the third row has two pictures and two blanks.
        ui::Ref tile = ui::Nothing();
        if (j < n) {
          // The width is asked for in device pixels: a tile 126 wide on a screen with a ratio of 2
          // asks for 252.
          ui::ImageSource picture = cdnProvider(posters[j], CdnBucket::w160, dpr * t);
          if (told) told->push_back(picture);
          tile = ui::ClipRRect(12, ui::Image(picture, {.width = t, .height = 1.5 * t, .fit = ui::BoxFit::cover}));
        }
        if (col) slots.push_back(ui::Gap(8));
        slots.push_back(ui::Sized({.width = t, .height = 1.5 * t}, tile));
      }
      lines.push_back(ui::Row(std::move(slots)));
      lines.push_back(ui::Gap(8));
    }
    // Each row has a gap under it, the last one too, so the height counts a gap per row: three
    // rows of 189 come to 3 * (189 + 8) = 591. Keep this in step with the loop above.
    const double height = double(rows) * (1.5 * t + 8);
    // The wall starts above and to the left of the box and is wider than it, so the tilt of about
    // 6 degrees (0.1047 radians) turns its side edges mostly out of sight. The outer ClipRect cuts
    // off what reaches past.
    return ui::Stack({ui::Positioned(
        {.left = -64, .top = -96, .width = W + 128, .height = height},
        ui::Opacity(0.4, ui::Transform({.scale = 1.1, .rotation = -0.1047},
                                       ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(lines)))))});
  }))));
}

// Stacks the scrim over the wall; the order of the pushes is the order of painting. Without
// posters the scrim is the whole backdrop. The list is handed on to wallOf, which fills it during
// layout.
ui::Ref backdropLayers(const std::vector<std::string>& posters, WallPictures told) {
  ui::Refs layers;
  // The wall is as tall as the window whatever the box's height, and in its own layer: a dialog
  // whose height follows its face lays the same wall pixels down each frame, never the tilted
  // posters again. What reaches past the box is cut by what holds it (the page's window, the
  // dialog's card), so the wall is laid without a clip of its own.
  if (!posters.empty())
    layers.push_back(ui::Builder([posters, told](ui::Context& cx) {
      return ui::Positioned({.left = 0, .top = 0, .right = 0, .height = ui::MediaQuery::of(cx).size.height},
                            ui::Keyed(ui::Key("poster-wall"), ui::RepaintBoundary(wallOf(posters, told))));
    }));
  layers.push_back(ui::PositionedFill(Scrim()));
  return ui::RepaintBoundary(ui::Stack({.clip = false}, std::move(layers)));
}

// A new wall comes in whole: built unseen beside the backdrop that shows, its pictures loaded and
// its layer painted ahead in idle turns, then it takes the other's place. The tilted posters are
// never painted in a frame, nor again as each of them arrives.
class HeldBackdrop final : public ui::StatefulView {
 public:
  explicit HeldBackdrop(std::vector<std::string> posters) : posters(std::move(posters)) {}
  // Defined below HeldBackdropState, since make_unique needs the complete type.
  std::unique_ptr<ui::StateBase> createState() const override;
  const std::vector<std::string> posters;
};

// Holds up to two walls: the one that shows and one being prepared. A change of posters starts
// _whenReady, which loads the pictures, waits for the painting and ends in _swap. Each change
// takes a new serial, and every later step compares its own with the current one, so work for a
// wall that has been replaced stops by itself.
class HeldBackdropState final : public ui::State<HeldBackdrop> {
 public:
  // The first wall shows at once, with nothing before it to hold on to.
  void initState() override { _shown = view().posters; }
  void didUpdateView(const HeldBackdrop& old) override {
    // A rebuild with the same posters must leave a wall in preparation alone; starting over each
    // time could keep it from ever showing.
    if (view().posters == old.posters) return;
    // Drops the pending idle work and the half-made wall before the serial moves on. A coroutine
    // already running isn't stopped here; it sees the new serial after its next wait and returns.
    _settling.reset();
    _coming.reset();
    ++_serial;
    // There is nothing to load for an empty list, so the old wall goes straight away. Taking the
    // new serial as the shown one keeps the two equal, as they are whenever no wall is on its way.
    if (view().posters.empty()) {
      _shown.clear();
      _shownSerial = _serial;
      return;
    }
    _coming = view().posters;
    // A fresh list for each wall, so a coroutine still holding the previous one never reads the
    // pictures of this one. It has to exist before the next build, which hands it to the unseen
    // wall to fill.
    _comingPictures = std::make_shared<std::vector<ui::ImageSource>>();
    base::spawn(_whenReady(_serial, _comingPictures));
  }
  ui::Ref build(ui::Context&) override {
    // Each wall is keyed by its serial, and that key stays with it through the swap. A first
    // change builds the coming wall unseen under key 1 while 0 shows; afterwards 1 is the shown
    // serial, so the same key now stands for the visible wall and what was prepared under it can
    // be kept.
    ui::Refs layers{ui::Keyed(ui::Key(std::to_string(_shownSerial)),
                              ui::Unseen(false, backdropLayers(_shown, _shownPictures)))};
    if (_coming)
      layers.push_back(ui::Keyed(ui::Key(std::to_string(_serial)),
                                 ui::Unseen(true, backdropLayers(*_coming, _comingPictures))));
    return ui::Stack({.fit = ui::StackFit::expand, .clip = false}, std::move(layers));
  }

 private:
  // Takes the wall from being laid out to being ready to show. The serial and the list come in as
  // arguments, because the fields may belong to a newer wall by the time a wait ends. After each
  // wait the alive guard is tested first, as reading _serial needs the state to exist still.
  base::Task<> _whenReady(int serial, WallPictures pictures) {
    auto alive = _alive.guard();
    // After the frame that lays the coming wall out, which tells its pictures.
    co_await ui::IdleWork::turn();
    if (!alive || serial != _serial) co_return;
    for (const ui::ImageSource& picture : *pictures) {
      // A picture that fails to load is passed over, so one broken poster doesn't hold back the
      // whole wall.
      try {
        co_await ui::loadImage(picture, {});
      } catch (...) {
      }
      if (!alive || serial != _serial) co_return;
    }
    // The pictures go into their views in the next frame, whose paint leaves their layer to the
    // idle turns; once those have painted it, the wall takes the other's place.
    ui::FrameScheduler& frames = context().stage().scheduler();
    // The steps are nested to force their order: a frame begins, that frame ends, the idle work
    // settles, and one more idle turn makes the swap. Asking for the settling any earlier could
    // find the idle turns finished before the frame had given them the wall to paint. The guard is
    // taken anew because these callbacks run after the coroutine has ended.
    frames.scheduleFrameCallback([this, &frames, serial, alive = _alive.guard()](std::int64_t) {
      if (!alive) return;
      frames.addPostFrameCallback([this, serial, alive] {
        if (alive && serial == _serial)
          _settling = ui::IdleWork::whenSettled([this, serial] {
            // In an idle turn, so the turns after it paint the card's layer ahead of the frame.
            _settling = ui::IdleWork::post([this, serial] {
              _swap(serial);
              return false;
            });
          });
      });
    });
  }
  // Laid out between frames, the layer the walls lie in (the card's, while it glides) is painted
  // ahead: the frame that shows the new wall lays it down instead of painting the card over it.
  void _swap(int serial) {
    // Time has passed since this was posted, so the state may be gone from the tree or a newer
    // change may have taken over. Testing _coming also protects the dereference below.
    if (!mounted() || serial != _serial || !_coming) return;
    // Moves the wall over together with its picture list and serial. All three have to change in
    // one step: a shown wall with the old serial would be built under another key and lose what
    // was prepared for it.
    setState([&] {
      _shown = std::move(*_coming);
      _shownPictures = std::move(_comingPictures);
      _coming.reset();
      _shownSerial = serial;
    });
    ui::Stage& stage = context().stage();
    // Layout comes before painting ahead, since setState has only marked the new arrangement as
    // needed. Without a render box there is nothing to paint, and the next frame does the work as
    // usual.
    stage.layOutAhead();
    if (ui::RenderBox* box = context().renderBox()) stage.paintAheadOfFrame(*box);
  }

  std::vector<std::string> _shown;
  // Null for the first wall, as nobody waits for its pictures; wallOf allows for that.
  WallPictures _shownPictures;
  std::optional<std::vector<std::string>> _coming;
  WallPictures _comingPictures;
  // The number of the latest change and that of the wall on show. They are equal at rest and
  // differ while a wall is coming, so the two keys in build never clash.
  int _serial = 0, _shownSerial = 0;
  base::Subscription _settling;
  // Lets the coroutine and the frame callbacks find out that the state has been destroyed before
  // they touch any of its fields.
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> HeldBackdrop::createState() const { return std::make_unique<HeldBackdropState>(); }

}  // namespace

// The bare wall without a scrim or a held swap, so a new list of posters shows its pictures as
// they arrive.
ui::Ref PosterWall(std::vector<std::string> posters) { return wallOf(std::move(posters), nullptr); }

// Darkens whatever lies beneath so that text on top stays readable, and lets touches through. A
// glow in the theme's ring colour goes under a black gradient that is lightest around 30% of the
// height, at about 62% black, and fully opaque from 92% down.
ui::Ref Scrim() {
  return ui::IgnorePointer(ui::Builder([](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Built once, as it uses no theme colours. The glow depends on the theme and is therefore made
    // anew in each build.
    static const ui::Decoration floor = {
        .gradient = ui::Gradient::linear(
            {ui::Color(0xD1000000), ui::Color(0x9E000000), ui::Color(0xE6000000), ui::Color(0xFF000000)},
            ui::Alignment::topCenter, ui::Alignment::bottomCenter, {0, 0.3, 0.65, 0.92})};
    return ui::Stack({ui::PositionedFill(ui::DecoratedBox(
                          {.gradient = ui::Gradient::radial({c.ring.withOpacity(0.14), c.ring.withOpacity(0)},
                                                            ui::Alignment(0, -0.4), 0.85, {0, 0.7})})),
                      ui::PositionedFill(ui::DecoratedBox(floor))});
  }));
}

// Gives the posters to a stateful view, so later calls with another list at the same place in the
// tree go through the held swap instead of replacing the wall at once.
ui::Ref Backdrop(const std::vector<std::string>& posters) { return ui::make<HeldBackdrop>(posters); }

ui::Ref HeroBadge(std::string label, const IconData& icon) {
  return ui::Builder([label, icon](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Center(ui::Box({.padding = {12, 6, 14, 6},
                               .decoration = {.color = ui::Color(0x80000000),
                                              .radius = 99,
                                              .border = ui::Border::all(c.ring.withOpacity(0.4), 1)}},
                              ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 6},
                                      {AppIcon(icon, {.size = 16, .color = c.ring}),
                                       ui::Text(label, {.style = prose(11.5, 1, c.ring, {}, 700, 1.76)})})));
  });
}

// The titles and texts are kept untranslated and pass through tr in PerkCard, so these static
// lists don't freeze the language in use when they were first built.
const std::vector<Perk>& perksHere() {
  static const std::vector<Perk> all = {
      {&icons::play, "Stream instantly",
       "Every movie and series, in your browser. Subtitles, audio choices, no waiting."},
      {&icons::download, "Full-speed downloads", "Direct downloads at the fastest speed your connection can take."},
      {&icons::tick, "Zero ads", "Nothing between you and the film. Anywhere, on any device."},
      {&icons::film, "Request titles", "Can't find a film or show? Ask for it, and we email you."}};
  // Leaves out the last perk, requesting titles, by taking the first three. This goes by position:
  // a perk added or moved in the full list changes what this edition shows.
  static const std::vector<Perk> amharic(all.begin(), all.begin() + 3);
  return AppEdition::amharic ? amharic : all;
}

// Shows the icon above centred words when compact, and beside left-aligned words otherwise. The
// perk is copied into the builder, which runs later, but its icon is a pointer and must stay
// valid; the ones in perksHere point at the shared icons.
ui::Ref PerkCard(const Perk& perk, bool compact) {
  return ui::Builder([perk, compact](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref circle = ui::Box({.width = 40,
                              .height = 40,
                              .decoration = {.color = c.ring.withOpacity(0.15), .shape = ui::Shape::circle},
                              .alignment = ui::Alignment::center},
                             AppIcon(*perk.icon, {.size = 18, .color = c.ring}));
    const ui::TextAlign align = compact ? ui::TextAlign::center : ui::TextAlign::start;
    ui::Ref words =
        ui::Column({.crossAxis = compact ? ui::CrossAxisAlignment::center : ui::CrossAxisAlignment::start,
                    .mainAxisSize = ui::MainAxisSize::min,
                    .spacing = 3},
                   {ui::Text(tr(perk.title),
                             {.style = AppTypography::head(14.5, {.color = kWhite, .weight = 700}), .align = align}),
                    ui::Text(tr(perk.text), {.style = prose(13, 0.5, {}, 1.4), .align = align})});
    ui::Ref body =
        compact ? ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .spacing = 10}, {circle, words})
                : ui::Row({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 14}, {circle, ui::Expanded(words)});
    return ui::Box(
        {.padding = ui::Insets::all(14),
         .decoration = {.color = ui::Color(0x73000000), .radius = 16, .border = ui::Border::all(white(0.10), 1)}},
        body);
  });
}

// Tells which title brought the viewer here and words the promise for downloading or for playing.
// A missing or empty poster address leaves the picture out, and the words take the whole row.
ui::Ref UnlockCard(const PremiumUnlock& unlock) {
  return ui::Builder([unlock](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs row;
    if (unlock.posterUrl && !unlock.posterUrl->empty()) {
      const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
      row.push_back(ui::ClipRRect(12, ui::Image(cdnProvider(*unlock.posterUrl, CdnBucket::w160, 46 * dpr),
                                                {.width = 46, .height = 69, .fit = ui::BoxFit::cover})));
    }
    row.push_back(ui::Expanded(
        ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 3},
                   {ui::Text(unlock.download ? tr("DOWNLOAD AT FULL SPEED") : tr("UNLOCK"),
                             {.style = prose(11, 1, c.ring, {}, 700, 1.4)}),
                    ui::Text(unlock.title, {.style = AppTypography::head(16, {.color = kWhite, .weight = 700}),
                                            .maxLines = 1,
                                            .overflow = ui::TextOverflow::ellipsis}),
                    ui::Text(unlock.download ? tr("Premium downloads it now, and everything else.")
                                             : tr("Premium plays it now, and everything else."),
                             {.style = prose(13, 0.55)})})));
    return ui::Center(ui::ConstrainedBox(
        {.maxWidth = 448},
        ui::Box({.padding = ui::Insets::all(12),
                 .decoration = {.color = ui::Color(0x99000000),
                                .radius = 16,
                                .border = ui::Border::all(c.ring.withOpacity(0.35), 1)}},
                ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .spacing = 12}, std::move(row)))));
  });
}

namespace {

// The card's shared text field. The controller is a plain pointer that stays the caller's. An
// empty submit leaves the field without a handler, and more than one line turns the keyboard's
// action key into a line break, so the note can't be submitted from the keyboard.
ui::Ref field(ui::Context& cx, ui::TextEditingController* controller, std::string hint, std::function<void()> submit,
              int maxLines, std::optional<int> maxLength) {
  const AppColors& c = AppColors::of(cx);
  ui::TextFieldOptions o{.controller = controller,
                         .hint = std::move(hint),
                         .style = prose(15),
                         .hintStyle = prose(15, 0.35),
                         .maxLength = maxLength,
                         .maxLines = maxLines,
                         .action = maxLines > 1 ? ui::TextInputAction::newline : ui::TextInputAction::done,
                         .caretColor = c.ring};
  if (submit) o.onSubmitted = [submit](const std::string&) { submit(); };
  return ui::Box(
      {.padding = {14, 11, 14, 11},
       .decoration = {.color = ui::Color(0x66000000), .radius = 16, .border = ui::Border::all(white(0.15), 1)}},
      ui::TextField(std::move(o)));
}

}  // namespace

// Has two faces, chosen by whether a recipient has been found: first the email to look up, then
// the person with a note to add. Everything shown comes from the arguments, so moving between the
// faces is up to the caller, through onContinue and onChange.
ui::Ref GiftRecipientCard(GiftCardArgs a) {
  return ui::Builder([a](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs column;
    if (!a.recipient) {
      column = {ui::Text(tr("Who is it for?"), {.style = AppTypography::head(16, {.color = kWhite, .weight = 700})}),
                ui::Text(tr("Enter the email they use on Brisalune."), {.style = prose(13, 0.55)}), ui::Gap(6),
                field(cx, a.email, tr("friend@example.com"), a.onContinue, 1, std::nullopt)};
      // The error sits right under the field it's about, and just on this face; once there is a
      // recipient it isn't shown.
      if (a.error) column.push_back(ui::Text(*a.error, {.style = prose(13, 1, c.danger, 1.4)}));
      column.push_back(ui::Gap(4));
      column.push_back(PillButton({.label = a.checking ? tr("Checking…") : tr("Continue"),
                                   .onTap = a.checking ? std::function<void()>{} : a.onContinue,
                                   .busy = a.checking,
                                   .primary = true}));
      // The Patreon way is offered only when the caller passes a handler for it.
      if (a.onPatreonGift)
        column.push_back(
            ui::Center(Tactile({.onTap = a.onPatreonGift,
                                .semanticLabel = tr("Paying by card or PayPal? Gift a Patreon membership instead.")},
                               ui::Text(tr("Paying by card or PayPal? Gift a Patreon membership instead."),
                                        {.style = prose(12.5, 0.5), .align = ui::TextAlign::center}))));
    } else {
      const GiftRecipient& r = *a.recipient;
      ui::Refs who = {
          ui::Text(tr("A GIFT FOR"), {.style = prose(11, 0.5, {}, {}, 700, 1.4)}),
          ui::Text(r.name.value_or(r.email), {.style = AppTypography::head(16, {.color = kWhite, .weight = 700}),
                                              .maxLines = 1,
                                              .overflow = ui::TextOverflow::ellipsis})};
      if (r.name)
        who.push_back(
            ui::Text(r.email, {.style = prose(12.5, 0.5), .maxLines = 1, .overflow = ui::TextOverflow::ellipsis}));
      column = {ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .spacing = 12},
                        {ui::Box({.width = 44,
                                  .height = 44,
                                  .decoration = {.color = c.ring.withOpacity(0.15), .shape = ui::Shape::circle},
                                  .alignment = ui::Alignment::center},
                                 AppIcon(icons::gift, {.size = 20, .color = c.ring})),
                         ui::Expanded(ui::Column(
                             {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                             std::move(who))),
                         Tactile({.onTap = a.onChange, .semanticLabel = tr("Change")},
                                 ui::Text(tr("Change"), {.style = prose(13.5, 1, c.ring, {}, 600)}))}),
                field(cx, a.note, tr("Add a note (optional)"), {}, 2, 200)};
    }
    return ui::Box(
        {.padding = ui::Insets::all(18),
         .decoration = {.color = ui::Color(0x8C000000),
                        .radius = 20,
                        .border = ui::Border::all(c.ring.withOpacity(0.25), 1)}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 8},
                   std::move(column)));
  });
}

// Shows the days left and, with a plan chosen, the date it would carry the membership to. Both are
// worked out here from the nowMs passed in, before the builder, so a rebuild doesn't move them on;
// the caller has to build the card again with a later time. The plan pointer is used only during
// this call and isn't kept by the builder.
ui::Ref ExtendCountdown(std::int64_t endsAt, const PremiumPlan* plan, std::int64_t extraDays, std::int64_t nowMs) {
  // When daysLeft gives no answer, the card shows 0.
  const std::int64_t days = daysLeft(momentOf(endsAt), momentOf(nowMs)).value_or(0);
  std::optional<std::pair<std::string, std::string>> addLine;
  if (plan) {
    // The name stands in the middle of a sentence, so it's lowercased, except in the Amharic
    // edition, which uses the translated name as it is.
    const std::string name = AppEdition::amharic ? tr(plan->name) : lowerText(plan->name);
    const std::string lead = extraDays > 0 ? trf("Add {0} + {1} days free and it runs until ", {name, extraDays})
                                           : trf("Add {0} and it runs until ", {name});
    // Free days count like paid ones: a 30-day plan with 5 extra days is passed on as 35.
    const Moment until = extendedUntil(momentOf(endsAt), plan->durationDays + extraDays, momentOf(nowMs));
    // The lead and the date stay separate so that the date can have its own colour and weight
    // below; the lead therefore ends in a space.
    addLine = std::pair(lead, longDate(until));
  }
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs column = {ui::Box(
        {.padding = {18, 14, 18, 14},
         .decoration = {.color = ui::Color(0x8C000000),
                        .radius = 16,
                        .border = ui::Border::all(c.ring.withOpacity(0.3), 1)}},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .spacing = 14},
                {ui::Text(std::to_string(days),
                          {.style = AppTypography::head(40, {.color = c.ring, .letterSpacing = -1, .weight = 700})}),
                 ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 2},
                     {ui::Text(trf("{0} left on your plan", {days == 1 ? "day" : "days"}),
                               {.style = AppTypography::head(15, {.color = kWhite, .weight = 600})}),
                      ui::Text(trf("Runs until {0}", {longDate(momentOf(endsAt))}), {.style = prose(13, 0.55)})}))}))};
    if (addLine) {
      column.push_back(ui::Gap(12));
      column.push_back(ui::RichText({.children = {{.text = addLine->first, .style = prose(13.5, 0.7)},
                                                  {.text = addLine->second, .style = prose(13.5, 1, c.ring, {}, 700)}}},
                                    {.align = ui::TextAlign::center}));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(column));
  });
}

// The whole card is one button with a single spoken label.
ui::Ref FamilyEntry(std::function<void()> onTap) {
  return ui::Builder([onTap](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref body = ui::Box(
        {.padding = ui::Insets::all(14),
         .decoration = {.color = ui::Color(0x73000000), .radius = 16, .border = ui::Border::all(white(0.10), 1)}},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .spacing = 12},
                {ui::Box({.width = 36,
                          .height = 36,
                          .decoration = {.color = c.ring.withOpacity(0.15), .shape = ui::Shape::circle},
                          .alignment = ui::Alignment::center},
                         AppIcon(icons::people, {.size = 17, .color = c.ring})),
                 ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                     {ui::Text(tr("Family plan"), {.style = AppTypography::head(15, {.color = kWhite, .weight = 700})}),
                      ui::Text(tr("Premium on five accounts, one payment"), {.style = prose(12.5, 0.5)})})),
                 AppIcon(icons::chevron, {.size = 18, .color = c.ring})}));
    return Tactile({.onTap = onTap, .scale = 0.985, .semanticLabel = tr("Family plan")}, body);
  });
}

ui::Ref RequestTitleLink(std::function<void()> onTap) {
  // Translated once and used both as the visible text and as the spoken label, so the two can't
  // drift apart.
  const std::string label = tr("Can't find a film or show? Request it");
  return Tactile(
      {.onTap = std::move(onTap), .scale = 0.955, .semanticLabel = label},
      ui::Row({.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::center, .spacing = 4},
              // A centred text fills the width it is given: held to its words, the chevron follows them.
              {ui::Flexible(ui::IntrinsicWidth(
                   ui::Text(label, {.style = prose(14, 0.7, {}, {}, 600), .align = ui::TextAlign::center}))),
               AppIcon(icons::chevron, {.size = 16, .color = white(0.7)})}));
}

}  // namespace bl::premium
