/*
 * Shows a finished party as a deck of cards, the party's own first and then one for each moment,
 * and lets the viewer save a card as a PNG or start a new party where this one stopped. The state
 * loads the recap with retries, waits for the pictures, and switches from the loading view to the
 * deck, or to a short notice when there is no recap. Button actions go through run(), which allows
 * one at a time and shows failures in a snack bar. Coroutines outlive the screen, so they hold
 * guards and test them after waiting.
 */
#include "features/watch_party/recap/party_recap_screen.h"

#include <algorithm>
#include <cmath>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/when_all.h"
#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/recap/moment_card.h"
#include "features/watch_party/recap/party_card_message.h"
#include "features/watch_party/recap/recap_cards.h"
#include "features/watch_party/recap/recap_icons.h"
#include "platform/images/network_image.h"
#include "ui/animation/curves.h"
#include "ui/decoration.h"
#include "ui/image/capture.h"
#include "ui/image/png.h"
#include "ui/key.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {

// Called by again() with the root navigator and the new party's code; it lets this screen open a
// watch party without including that screen.
base::Slot<base::Task<>(ui::NavigatorState&, std::string)> RecapDoors::openWatchParty{"RecapDoors.openWatchParty"};

namespace {

constexpr ui::Color kPage{0xFF09060F};
constexpr ui::Color kWhite{0xFFFFFFFF};

// Shared by the waiting caller, the fetch and the time limit, so whichever finishes last still
// finds it alive.
struct PictureWait {
  base::Event done;
  ui::ImageRef picture;
};

// Errors end here on purpose: a picture that can't be loaded is just a missing one. The event is
// set on both paths, or the caller would sit out the whole time limit after a failure.
base::Task<> fetchInto(ui::ImageSource source, std::shared_ptr<PictureWait> wait) {
  try {
    auto loading = source->load({});
    ui::ImageRef picture = co_await loading;
    wait->picture = std::move(picture);
  } catch (...) {
  }
  wait->done.set();
}

}  // namespace

// Gives the picture, or null for an address that is absent or not http, a failed load or one past
// the time limit. The fetch is spawned rather than awaited so that the limit can end the wait; a
// late fetch still runs to its end and its picture is dropped with the shared wait.
base::Task<ui::ImageRef> decodePicture(std::optional<std::string> address) {
  if (!address || !address->starts_with("http")) co_return nullptr;
  auto wait = std::make_shared<PictureWait>();
  // Straight through the loader (its disk cache), not the memory cache: the picture is the
  // caller's alone and goes with it.
  base::spawn(fetchInto(platform::networkImage(*address), wait));
  base::Timer limit = base::Timer::once(PartyRecapScreen::kPictureLimitMs, [wait] { wait->done.set(); });
  co_await wait->done.wait();
  limit.cancel();
  // Taken out of the shared wait, so a holder that lives on doesn't keep the picture's memory.
  co_return std::exchange(wait->picture, nullptr);
}

namespace {

enum class RecapView { loading, ready, none };

class RecapState : public ui::State<PartyRecapScreen> {
 public:
  void initState() override {
    // One key from the start, so _keys is never empty; load() replaces the list with one key per
    // card.
    _keys.emplace_back();
    base::spawn(load());
  }

  void dispose() override {
    *_closed = true;
    // Cancelling the timer alone would leave a load() that is between tries suspended for good.
    // Setting the event resumes it, and it finds _closed already true and returns.
    _retryTimer.cancel();
    if (_wake) _wake->set();
    _picture.reset();
    _glow.reset();
    _momentPictures.clear();
  }

  ui::Ref build(ui::Context& cx) override {
    ui::Ref body = _view == RecapView::ready  ? deck(cx)
                   : _view == RecapView::none ? centred({ui::Text("That's a wrap", {.style = AppTypography::head(22, {.color = kWhite})}),
                                                         ui::Gap(8),
                                                         ui::Text("There's no recap for this party.",
                                                                  {.style = AppTypography::body(14, {.color = kWhite.withOpacity(0.6)})})})
                                              : centred({ui::CircularProgress({.size = 28, .color = kWhite}),
                                                         ui::Gap(14),
                                                         ui::Text("Putting your party together…",
                                                                  {.style = AppTypography::body(15, {.color = kWhite.withOpacity(0.6)})})});
    return ui::Box({.decoration = {.color = kPage}},
                   ui::Center(ui::ConstrainedBox(
                       {.maxWidth = 560},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, {topRow(), ui::Expanded(body)}))));
  }

 private:
  // The party's card counts as one, so a recap with 3 moments has 4 cards and a missing recap has
  // none.
  int cards() const { return _recap ? int(_recap->moments.size()) + 1 : 0; }

  static ui::Ref centred(ui::Refs children) {
    return ui::Center(ui::Column({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                                 std::move(children)));
  }

  ui::Ref topRow() {
    ui::Refs row;
    // One segment per card, lit up to and including the current one: on page 1 of 4 cards the
    // first two are white. While there are no cards a spacer keeps the close button at the right.
    for (int i = 0; i < cards(); ++i) {
      row.push_back(ui::Expanded(ui::Box({.height = 4,
                                          .margin = {.right = 6},
                                          .decoration = {.color = i <= _page ? kWhite : kWhite.withOpacity(0.25),
                                                         .radius = ui::Radius(2)}})));
    }
    if (row.empty()) row.push_back(ui::Spacer());
    row.push_back(iconButton(AppIcons::close, "Close the recap", [this] { ui::Navigator::of(context()).pop(); },
                             ui::Color(0)));
    return ui::Padding({.left = 16, .top = 8, .right = 4}, ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, row));
  }

  static ui::Ref iconButton(const IconData& icon, const std::string& tip, std::function<void()> onTap,
                            ui::Color fill) {
    return ui::Tooltip({.message = tip},
                       Tactile({.onTap = std::move(onTap), .semanticLabel = tip},
                               ui::Box({.width = 40, .height = 40,
                                        .decoration = {.color = fill, .shape = ui::Shape::circle},
                                        .alignment = ui::Alignment::center},
                                       AppIcon(icon, {.size = 22, .color = kWhite}))));
  }

  ui::Ref framed(ui::Ref card, ui::Size size, int index) {
    // The card is laid out at its full size and scaled down to fit. The capture boundary sits
    // inside the rounded clip, so a saved image keeps its square corners. The corner radius is 4 %
    // of the width, 43.2 for the party card and 16 for a moment, which looks alike once both are
    // scaled.
    return ui::Padding({.horizontal = 16, .vertical = 12},
                       ui::Center(ui::FittedBox(
                           {.fit = ui::BoxFit::contain},
                           ui::ClipRRect(ui::Radius(size.width * 0.04),
                                         ui::CaptureBoundary(_keys[std::size_t(index)],
                                                             ui::Sized({.width = size.width, .height = size.height},
                                                                       std::move(card)))))));
  }

  // Index 0 is the party's card and index i shows moment i - 1; the keys follow the card index,
  // the moment pictures the moment index.
  ui::Ref card(int index) {
    if (index == 0) return framed(ui::make<PartyCard>(_recap, _picture, _glow, _light), {1080, 1620}, 0);
    const std::size_t m = std::size_t(index - 1);
    const auto& user = AuthService::instance().user();
    std::optional<std::string> viewer = user ? std::optional(user->id) : std::nullopt;
    // A moment whose own picture is missing borrows the party's.
    ui::ImageRef picture = _momentPictures[m] ? _momentPictures[m] : _picture;
    return framed(ui::make<MomentCard>(_recap, m, picture, viewer), MomentCard::kSize, index);
  }

  ui::Ref deck(ui::Context& cx) {
    // The same pager every build: turning a page (or the busy rule) rebuilds the segments and
    // arrows, never the cards.
    if (!_pager) {
      // Made once, after _recap is set, so the card count is final. The builder reads the recap
      // and pictures from the state when a card is made; changing them later would not refresh the
      // cards already built.
      _pager = ui::Pager({.controller = &_pages,
                          .itemCount = cards(),
                          .initialPage = _page,
                          .builder = [this](ui::Context&, int i) { return card(i); },
                          .onPageChanged = [this](int page) { setState([&] { _page = page; }); },
                          // A card's first paint (blurs, picture, emoji) takes frames' time: the
                          // next one is made ready between frames.
                          .buildAheadPages = 1});
    }
    ui::Refs over{ui::PositionedFill(_pager)};
    // The arrows are left out at the ends of the deck. Their callbacks read _page when tapped, not
    // when built.
    if (_page > 0) {
      over.push_back(ui::Positioned({.left = 8}, iconButton(recapChevron(true), "Previous card",
                                                            [this] { go(_page - 1); }, ui::Color(0x73000000))));
    }
    if (_page < cards() - 1) {
      over.push_back(ui::Positioned({.right = 8}, iconButton(recapChevron(false), "Next card",
                                                             [this] { go(_page + 1); }, ui::Color(0x73000000))));
    }
    ui::Refs buttons{wideButton("Save image", true, [this] { run([this] { return save(); }); })};
    // The second button needs an unfinished title, a circle to invite and a premium viewer.
    if (canFinish()) {
      buttons.push_back(ui::Gap(8));
      buttons.push_back(wideButton("Finish it together", false, [this] { run([this] { return again(); }); }));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {ui::Expanded(ui::Stack({.alignment = ui::Alignment::centerLeft}, over)),
                       ui::Padding({.left = 16, .top = 4, .right = 16, .bottom = 16},
                                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                               .mainAxisSize = ui::MainAxisSize::min},
                                              buttons))});
  }

  static const IconData& recapChevron(bool left) { return left ? AppIcons::chevronLeft : AppIcons::chevronRight; }

  bool canFinish() const {
    return _recap && _recap->unfinished() && view().circleId && PremiumStatus::instance().premium();
  }

  ui::Ref wideButton(const std::string& label, bool filled, std::function<void()> onTap) {
    const ui::Color ink = filled ? ui::Color(0xFF000000) : kWhite;
    ui::Refs row;
    if (filled) {
      row.push_back(AppIcon(recap_icons::download, {.size = 20, .color = ink}));
      row.push_back(ui::Gap(8));
    }
    row.push_back(ui::Text(label, {.style = AppTypography::head(15, {.color = ink})}));
    ui::Ref face = ui::Box({.height = 48,
                            .decoration = {.color = filled ? kWhite : ui::Color(0),
                                           .radius = ui::Radius(24),
                                           .border = filled ? ui::Border{} : ui::Border::all(kWhite, 1.5)},
                            .alignment = ui::Alignment::center},
                           ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min}, row));
    // While an action runs, both buttons lose their tap handler, are marked disabled for assistive
    // technology and fade to half.
    return ui::Semantics({.flags = {.enabled = !_busy}},
                         Tactile({.onTap = _busy ? std::function<void()>() : std::move(onTap), .semanticLabel = label},
                                 ui::Opacity(_busy ? 0.5 : 1, face)));
  }

  void go(int index) {
    if (index < 0 || index >= cards()) return;
    // Pages lie side by side, so page 2 in a viewport 560 wide starts at 1120. _page is left alone
    // here and follows through onPageChanged.
    _pages.animateTo(index * _pages.viewportExtent(), 260, ui::Curves::easeOutCubic);
  }

  // ---- loading

  base::Task<> wait(std::int64_t ms) {
    // The coroutine holds its own reference to the event, so it can still wake from it when the
    // state is already gone. _wake gives dispose() the same event to end the wait early.
    auto woke = std::make_shared<base::Event>();
    _wake = woke;
    _retryTimer = base::Timer::once(ms, [woke] { woke->set(); });
    co_await woke->wait();
  }

  // An empty answer is asked for again only if the party has just ended; an API error is retried
  // unless it is 401 or 403, which another try wouldn't change. An answer that can't be read ends
  // the loop at once. A code that fails isRecapCode never enters the loop and goes straight to the
  // notice.
  base::Task<> load() {
    auto alive = _alive.guard();
    auto closed = _closed;
    // _closed turns true at dispose, the guard fails once the state is destroyed. The flag is held
    // through a copied pointer, so it can be read after that.
    auto gone = [&] { return !alive || *closed; };
    const std::string code = view().code;
    const bool justEnded = view().justEnded;
    std::shared_ptr<const PartyRecap> recap;
    for (int tries = 1; tries <= PartyRecapScreen::kTries && isRecapCode(code); ++tries) {
      bool again = false;
      try {
        auto asking = WatchPartyApi::recap(code);
        std::optional<base::Json> answer = co_await asking;
        if (gone()) co_return;
        if (answer) {
          recap = std::make_shared<const PartyRecap>(PartyRecap::fromJson(*answer));
          break;
        }
        again = justEnded;
      } catch (const ApiException& e) {
        if (gone()) co_return;
        again = e.status() != 401 && e.status() != 403;
      } catch (...) {
        // An answer that is no recap: the none view, and the failure still told.
        if (gone()) co_return;
        base::reportUncaught(std::current_exception());
        break;
      }
      if (!again || tries == PartyRecapScreen::kTries) break;
      // The pauses grow by one step each time: one step after the first try, two after the second.
      // The last try breaks out above without a pause.
      co_await wait(PartyRecapScreen::kTryStepMs * tries);
      if (gone()) co_return;
    }
    if (!recap) {
      setState([&] { _view = RecapView::none; });
      co_return;
    }
    std::vector<base::Task<ui::ImageRef>> decoding;
    const PartyItem& item = recap->item;
    // The party's picture goes first and the moments' follow in order. The results are split by
    // that position below, so a moment without a picture still needs its place in the list.
    decoding.push_back(decodePicture(item.backdrop ? item.backdrop : item.poster));
    for (const RecapMoment& m : recap->moments) decoding.push_back(decodePicture(m.picture));
    auto all = base::whenAll(std::move(decoding));
    std::vector<ui::ImageRef> pictures = co_await all;
    if (gone()) co_return;  // the pictures go with this frame
    ui::ImageRef picture = pictures.front();
    ui::ImageRef glow = picture ? glowOf(picture) : nullptr;
    std::optional<ui::Color> light = picture ? pictureLight(picture) : std::nullopt;
    // All fields change together with the view, because deck() builds the pager from them on the
    // next build and card() indexes _momentPictures and _keys without checking.
    setState([&] {
      _recap = recap;
      _picture = picture;
      _glow = glow;
      _light = light;
      _momentPictures.assign(pictures.begin() + 1, pictures.end());
      _keys.clear();
      for (std::size_t i = 0; i <= _recap->moments.size(); ++i) _keys.emplace_back();
      _view = RecapView::ready;
    });
  }

  // ---- actions

  void run(std::function<base::Task<>()> action) {
    // A second tap can arrive before the rebuild has removed the tap handlers. _busy is set before
    // the action is spawned, so that an action ending at once can't have its reset overwritten.
    if (_busy) return;
    setState([&] { _busy = true; });
    base::spawn(running(std::move(action)));
  }

  // The action is a parameter and so lives in this coroutine's frame, which keeps the lambda's
  // captures valid while its task runs. API errors show their own message and others a general
  // one.
  base::Task<> running(std::function<base::Task<>()> action) {
    auto alive = _alive.guard();
    auto closed = _closed;
    std::optional<std::string> failure;
    try {
      auto doing = action();
      co_await doing;
    } catch (const ApiException& e) {
      failure = e.message();
    } catch (...) {
      failure = "That didn't work";
    }
    // The action may have closed the screen, as again() does, and a disposed state must not get a
    // snack bar or setState.
    if (!alive || *closed) co_return;
    if (failure) showAppSnackBar(context(), *failure, {.kind = AppSnackKind::error});
    setState([&] { _busy = false; });
  }

  base::Task<> save() {
    const int page = std::clamp(_page, 0, int(_keys.size()) - 1);
    // The party card is already 1080 × 1620 and is drawn at 1. A moment card is 400 wide, and 400
    // × 2.7 = 1080 gives 1080 × 1920.
    ui::ImageRef shot = ui::renderOffscreen(_keys[std::size_t(page)], page == 0 ? 1 : 2.7);
    if (!shot) co_return;
    std::vector<std::uint8_t> png = ui::encodePng(*shot);
    // The pixels are released as soon as the PNG exists, before the slower file writes.
    shot.reset();
    if (png.empty()) co_return;
    const auto temporary = AppStorage::temporary();
    if (!temporary) throw std::runtime_error("no temporary folder");
    const std::string name = recapFileName(_recap->item.title, page);
    // The temporary copy is written first, so there is a file to point to when no Downloads folder
    // is found. If either write throws, running() tells the viewer.
    const std::filesystem::path copy = writeFresh(*temporary, name, png);
    const auto downloads = AppStorage::downloads();
    if (!downloads) {
      showAppSnackBar(context(), "There's no Downloads folder",
                      {.detail = "A copy is at " + copy.string(), .kind = AppSnackKind::error});
      co_return;
    }
    const std::filesystem::path saved = writeFresh(*downloads, name, png);
    showAppSnackBar(context(), "Saved to Downloads", {.detail = saved.string(), .kind = AppSnackKind::info});
  }

  base::Task<> again() {
    const PartyRecap& r = *_recap;
    // The new party takes the same title, season and episode and starts at r.to.
    auto creating = WatchPartyApi::create(
        r.item.contentId,
        {.circleId = view().circleId, .season = r.item.season, .episode = r.item.episode, .label = r.item.label,
         .pos = r.to});
    const std::string code = co_await creating;
    if (*_closed) co_return;
    // The root navigator is fetched while this screen is still in the tree; after the pop its
    // context can no longer be relied on to find it. The pop comes first, so the new party doesn't
    // open on top of the recap.
    ui::NavigatorState& root = ui::Navigator::rootOf(context());
    ui::Navigator::of(context()).pop();
    base::spawn(RecapDoors::openWatchParty(root, code));
  }

  RecapView _view = RecapView::loading;
  std::shared_ptr<const PartyRecap> _recap;
  ui::ImageRef _picture, _glow;
  std::optional<ui::Color> _light;
  std::vector<ui::ImageRef> _momentPictures;
  int _page = 0;
  bool _busy = false;
  ui::ScrollController _pages;
  // Kept between builds; see deck().
  ui::Ref _pager;
  // One key per card, by card index; save() uses them to find what to capture.
  std::vector<ui::GlobalKey> _keys;
  base::Timer _retryTimer;
  std::shared_ptr<base::Event> _wake;
  // Shared so that coroutines can hold a copy beyond the state's life.
  std::shared_ptr<bool> _closed = std::make_shared<bool>(false);
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyRecapScreen::createState() const { return std::make_unique<RecapState>(); }

// Pushes the recap on the root navigator, above any nested one. The code and options are copied
// into the builder, which runs after the caller's arguments may be gone.
base::Task<> openPartyRecap(ui::Context& cx, std::string code, RecapOpenOptions o) {
  ui::NavigatorState& root = ui::Navigator::rootOf(cx);
  auto route = ui::pageRoute({.settings = {.name = "PartyRecap"},
                              .builder = [code, o](ui::Context&) {
                                return ui::make<PartyRecapScreen>(code, o.justEnded, o.circleId);
                              },
                              .transition = ui::PageTransition::fadeUp});
  auto pushing = root.push(route);
  co_await pushing;
}

}  // namespace bl::party
