/*
 * Builds the poster card: the picture with its quick actions, title, note and chips, and on
 * desktop a context menu with the same actions. On desktop PosterHover wraps the card body and
 * shares hover and focus through two scopes, so the picture, ring and actions can follow the mouse
 * without rebuilding the card. Buttons and menu entries both go through PosterHooks, which holds
 * the marks and starts streams and downloads; its marksChanged signal brings changes back to the
 * buttons. Work that outlives a press carries an alive guard, which must be checked before the
 * view or its context is touched.
 */
#include "core/widgets/content_card.h"

#include <cmath>
#include <exception>
#include <functional>

#include "base/async/alive.h"
#include "core/cdn_image.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "core/widgets/toggle_pop.h"
#include "ui/animation/curves.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/frame_paced.h"
#include "ui/image/image_view.h"
#include "ui/input/pointer.h"
#include "ui/latent.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/stage.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

bool hasMark(PosterMark m, std::int64_t id) { return PosterHooks::hasMark(m, id); }

// Toggles a mark for the viewer; `alive` says whether the view that asked is still there.
base::Task<> toggleMark(ui::Context& cx, PosterMark mark, std::int64_t id, base::AliveGuard alive) {
  // Signed out, the viewer gets a hint and no mark is touched.
  if (!PosterHooks::signedIn()) {
    showAppSnackBar(cx, tr("Sign in first"), {.detail = tr("Your watchlist lives with your account.")});
    co_return;
  }
  // The hook may be unset; the press then does nothing.
  if (!PosterHooks::toggleMark) co_return;
  // Looked up before the wait, while the context is in use by the view that asked.
  ui::SnackBarMessengerState* host = ui::SnackBarMessenger::maybeOf(cx);
  bool failed = false;
  try {
    // Both the call and the wait are inside the try, so a failure in either one is reported the
    // same way.
    auto toggled = PosterHooks::toggleMark(mark, id);
    co_await toggled;
  } catch (const std::exception&) {
    failed = true;
  }
  // The guard comes before the use of cx: the view may have gone during the wait, and its context
  // with it. A success shows no snack bar.
  if (failed && alive && host) {
    showAppSnackBar(
        cx, tr("That didn't save"),
        {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error, .messenger = host});
  }
}

void openDownloadSheet(ui::Context& cx, PosterDownloadRequest r) { PosterHooks::showDownloadSheet(cx, std::move(r)); }

ui::Ref metaChip(ui::Context& cx, std::string text, bool star) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref label = ui::Text(
      std::move(text),
      {.style = AppTypography::body(14, {.color = c.text.withOpacity(0.6), .letterSpacing = -0.5, .weight = 500}),
       .maxLines = 1});
  // The chips' row gives the label the same room a row of its own would.
  if (star) {
    label = ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                    {AppIcon(AppIcons::star, {.size = 12, .color = kRatingAmber}), ui::Gap(4), std::move(label)});
  }
  return ui::Box({.padding = ui::Insets::symmetric(8, 2),
                  .decoration = {.color = c.card, .radius = 999, .border = ui::Border::all(c.line, 1)}},
                 std::move(label));
}

// Draws the buttons over a poster. Whether a mark is set is read from the hooks on each build and
// not kept here, so this card follows a change made elsewhere, such as in the menu or on another
// card with the same title.
class PosterActionsState : public ui::State<PosterActions> {
 public:
  void initState() override {
    _marks = PosterHooks::marksChanged.connect([this] {
      if (mounted()) setState();
    });
  }
  // Ends the listening, so a later change of marks no longer calls into this state.
  void dispose() override { _marks = {}; }

  ui::Ref build(ui::Context& cx) override {
    const PosterActions::Fields& f = view().f;
    const AppColors& c = AppColors::of(cx);
    const bool inList = hasMark(PosterMark::watchlist, f.contentId);
    const bool watched = hasMark(PosterMark::watched, f.contentId);
    // Three cases: unset builds the buttons plainly with no fade, true shows them, and false hides
    // those that have no state of their own to show.
    std::optional<bool> visible = f.visible;
    // A set mark or a starting stream counts as something to show even when visible is false,
    // because that one button stays up. With nothing to show, no button tree is built.
    const auto pass = _gate.pass(!visible || *visible || inList || watched || _starting, cx, [this] {
      if (mounted()) setState();
    });
    if (pass == ui::LatentGate::Pass::none) return ui::Nothing();
    // Held hidden, every button fades in from nothing on the next frame.
    const bool held = pass == ui::LatentGate::Pass::hidden;
    // For this build the override hides the buttons, and the "&& !held" below keeps a set mark
    // from showing early. Without both there would be no hidden state to fade in from.
    if (held) visible = false;
    ui::Refs layers;
    if (f.showStream) {
      // The buttons are passed as functions, so buttonFade can leave a hidden one unmade.
      auto streamButton = [&] {
        return OverlayCircleButton({.icon = AppIcons::playCircle,
                                    .diameter = f.streamSize,
                                    .iconSize = f.streamIconSize,
                                    .color = c.brand,
                                    .onTap = [this] { stream(); },
                                    .tooltip = tr("Stream"),
                                    .busy = _starting});
      };
      layers.push_back(ui::Positioned(
          {.left = f.inset, .top = f.inset},
          ui::Keyed(ui::Key("poster-stream"), buttonFade(visible, _starting && !held, f.streamSize, streamButton))));
    }
    // Copied out of the fields because the pop's builders run again while it animates, after this
    // call has returned. The functions that buttonFade calls at once can use f by reference.
    const std::int64_t id = f.contentId;
    const double buttonSize = f.buttonSize, iconSize = f.iconSize;
    const ui::Color brand = c.brand;
    // The marks pop when they flip; the watchlist mark's colour runs with the pop.
    auto list = [&] {
      // The builder gets the progress of the pop, so the colour goes from white at 0 to the brand
      // colour at 1.
      return TogglePop(
          {.on = inList, .builder = [this, id, inList, buttonSize, iconSize, brand](ui::Context&, double a) {
             return OverlayCircleButton({.icon = inList ? AppIcons::bookmarkCheck : AppIcons::bookmarkPlus,
                                         .diameter = buttonSize,
                                         .iconSize = iconSize,
                                         .color = ui::Color::lerp(ui::Color::white, brand, a),
                                         .onTap = [this, id] { toggle(PosterMark::watchlist, id); },
                                         .tooltip = inList ? tr("Remove from watchlist") : tr("Add to watchlist")});
           }});
    };
    auto eye = [&] {
      return TogglePop({.on = watched, .builder = [this, id, watched, buttonSize, iconSize](ui::Context& cx, double) {
                          return watchedEye(cx, id, watched, buttonSize, iconSize);
                        }});
    };
    auto downloadButton = [&] {
      return OverlayCircleButton({.icon = AppIcons::downloadTray,
                                  .diameter = f.buttonSize,
                                  .iconSize = f.iconSize,
                                  .onTap = [this, &cx] { download(cx); },
                                  .tooltip = tr("Download")});
    };
    // The keys tell the three fades apart. Download has no state of its own, so it passes false
    // and shows only with the whole group.
    layers.push_back(ui::Positioned(
        {.top = f.inset, .right = f.inset},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::end, .mainAxisSize = ui::MainAxisSize::min, .spacing = f.gap},
                   {ui::Keyed(ui::Key("poster-watchlist"), buttonFade(visible, inList && !held, f.buttonSize, list)),
                    ui::Keyed(ui::Key("poster-watched"), buttonFade(visible, watched && !held, f.buttonSize, eye)),
                    ui::Keyed(ui::Key("poster-download"), buttonFade(visible, false, f.buttonSize, downloadButton))})));
    return ui::Stack({.fit = ui::StackFit::expand}, std::move(layers));
  }

  bool starting() const { return _starting; }

 private:
  // Unmarked, this is the same round button as the others. Marked, it is a tinted circle built by
  // hand as a toggle, so it has to add its press scale, semantics and tooltip itself.
  ui::Ref watchedEye(ui::Context& cx, std::int64_t id, bool watched, double buttonSize, double iconSize) {
    if (!watched) {
      return OverlayCircleButton({.icon = AppIcons::eye,
                                  .diameter = buttonSize,
                                  .iconSize = iconSize,
                                  .color = ui::Color::white,
                                  .onTap = [this, id] { toggle(PosterMark::watched, id); },
                                  .tooltip = tr("Mark as watched")});
    }
    ui::Ref eye =
        Tactile({.onTap = [this, id] { toggle(PosterMark::watched, id); },
                 .scale = 0.9,
                 .semanticLabel = tr("Watched. Tap to unmark"),
                 .semanticRole = ui::SemanticsRole::toggleButton,
                 .toggled = true},
                ui::Box({.width = buttonSize,
                         .height = buttonSize,
                         .decoration = {.color = ui::Color(0xFF14B8A6).withOpacity(0.25),
                                        .shape = ui::Shape::circle,
                                        .border = ui::Border::all(ui::Color(0xFF2DD4BF).withOpacity(0.4), 1),
                                        .shadows = {{.color = ui::Color(0x57000000), .offset = {0, 8}, .blur = 20}}},
                         .alignment = ui::Alignment::center},
                        AppIcon(AppIcons::eye, {.size = iconSize, .stroke = 1.8, .color = ui::Color(0xFF5EEAD4)})));
    return withDesktopTooltip(cx, tr("Mark as not watched"), eye);
  }

  // Hidden, a button is not built at all: a card costs little until it is hovered or focused, and
  // hiding every card's buttons at once (the mouse first seen) makes none of them.
  ui::Ref buttonFade(const std::optional<bool>& visible, bool ownState, double size,
                     const std::function<ui::Ref()>& button) const {
    // On a listed poster that isn't hovered, visible is false and ownState true for the bookmark
    // alone: it stays, while the unset eye and the download button are not built.
    if (!visible) return button();
    const bool shown = *visible || ownState;
    return ui::FadeBuilt(
        {.shown = shown, .durationMs = view().f.fade ? 160 : 0, .standIn = ui::Sized({.width = size, .height = size})},
        shown ? button() : nullptr);
  }

  void stream() {
    // One start at a time: a second press while the first is under way is dropped. The same flag
    // marks the button busy and keeps it on screen after the mouse leaves.
    if (_starting) return;
    if (!PosterHooks::startStream) return;
    setState([&] { _starting = true; });
    const PosterActions::Fields& f = view().f;
    // The request has its own copies, since the view's fields may be replaced while the stream
    // starts.
    PosterStreamRequest r{
        .contentId = f.contentId, .posterUrl = f.posterUrl, .title = f.title, .runtimeMinutes = f.runtimeMinutes};
    base::spawn(base::launch([this, r = std::move(r), alive = _alive.guard()]() -> base::Task<> {
      // Clears the busy mark. The hook receives it and may call it before its task ends, and it is
      // called again after the wait; the test of _starting makes the later call do nothing. The
      // guard is tested first because this state may be gone by then.
      auto settle = [this, alive] {
        if (alive && mounted() && _starting) setState([&] { _starting = false; });
      };
      auto launched = PosterHooks::startStream(context(), alive, r, settle);
      try {
        co_await launched;
      } catch (const std::exception&) {
      }
      settle();
    }));
  }

  void toggle(PosterMark mark, std::int64_t id) {
    // The guard is taken at the press and goes along with the task, so a save that fails after
    // this state is gone shows no message.
    base::spawn(base::launch([this, mark, id, alive = _alive.guard()]() -> base::Task<> {
      auto t = toggleMark(context(), mark, id, alive);
      co_await t;
    }));
  }

  void download(ui::Context& cx) {
    const PosterActions::Fields& f = view().f;
    openDownloadSheet(cx, {.contentId = f.contentId,
                           .isSeries = isSeriesType(f.contentType),
                           .posterUrl = f.posterUrl,
                           .runtimeMinutes = f.runtimeMinutes,
                           .title = f.title});
  }

  bool _starting = false;
  ui::LatentGate _gate;
  base::Subscription _marks;
  // The source of the guards that tell a running task whether this state is still there.
  base::AliveFlag _alive;
};

// The hover alone, for the pieces that show it: the mouse first seen changes only whether the
// actions show, and rebuilds none of them.
class HoveredScope : public ui::InheritedView {
 public:
  HoveredScope(bool hovered, ui::Ref child) : ui::InheritedView(std::move(child)), hovered(hovered) {}
  const bool hovered;
  bool updateShouldNotify(const ui::InheritedView& old) const override {
    return static_cast<const HoveredScope&>(old).hovered != hovered;
  }
  // Makes the caller rebuild when the hover changes. The scope is used without a null test, so it
  // must be above the caller; PosterHoverState puts it there together with PosterHoverScope, which
  // the card looks for before it makes such pieces.
  static bool of(ui::Context& cx) { return cx.dependOn<HoveredScope>()->hovered; }
};

class PosterHoverState : public ui::State<PosterHover> {
 public:
  // Passes down two answers: hovered alone drives the looks of the picture and ring, while hovered
  // or focused shows the actions. The scope also carries setHovered, which the card's press region
  // calls, so the hover goes up from the card and comes back down through the scopes.
  ui::Ref build(ui::Context&) override {
    // Hears the focus entering the card's controls; takes none itself.
    return ui::Focus({.canRequestFocus = false,
                      .skipTraversal = true,
                      .onFocusChange =
                          [this](bool focused) {
                            // Reports that change nothing cause no rebuild.
                            if (focused != _focused && mounted()) setState([&] { _focused = focused; });
                          }},
                     ui::make<PosterHoverScope>(
                         _hovered, _hovered || _focused, [this](bool on) { setHovered(on); },
                         ui::make<HoveredScope>(_hovered, view().child)));
  }

 private:
  void setHovered(bool on) {
    if (on != _hovered && mounted()) setState([&] { _hovered = on; });
  }
  bool _hovered = false;
  bool _focused = false;
};

// The poster's picture grows a little under the mouse.
class HoverScale : public ui::StatelessView {
 public:
  explicit HoverScale(ui::Ref image) : image(std::move(image)) {}
  const ui::Ref image;
  ui::Ref build(ui::Context& cx) const override {
    const bool hovered = HoveredScope::of(cx);
    return ui::AnimatedScale(hovered ? 1.04 : 1.0, {.durationMs = 160, .curve = ui::Curves::easeOutCubic}, image);
  }
};

// The light ring round a hovered poster.
class HoverRing : public ui::StatelessView {
 public:
  ui::Ref build(ui::Context& cx) const override {
    return ui::LatentFade(
        HoveredScope::of(cx),
        ui::Box({.decoration = {.radius = 14, .border = ui::Border::all(ui::Color(0x8CFFFFFF), 1.5)}}));
  }
};

// The quick actions, shown while the card is hovered or focused (or no mouse is seen). Seeing the
// mouse rebuilds these alone, not the hover's focus and scopes.
class HoverActions : public ui::StatefulView {
 public:
  explicit HoverActions(PosterActions::Fields f) : f(std::move(f)) {}
  const PosterActions::Fields f;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Works out visible and fade and hands the rest of the fields on to PosterActions. Two kinds of
// change reach it: hover or focus through the scope, which fades, and the first sight of the mouse
// through a listener, which takes effect at once.
class HoverActionsState : public ui::State<HoverActions> {
 public:
  void initState() override {
    // Seeing the mouse hides every card's actions at once, a few cards a frame: a fade on each
    // would repaint them all for as long as it runs, and all in one frame would repaint the page
    // beside that frame's own work (the wheel that first shows the mouse).
    _mouseSeen = ui::mouseSeen().get();
    _seen = ui::mouseSeen().listen([this] {
      if (!mounted()) return;
      // The turn comes later than the signal, so mounted is tested again inside it. The handle is
      // kept so that dispose can drop a turn still waiting.
      _turn = ui::FramePaced::take(context().stage(), [this] {
        if (!mounted()) return;
        setState([&] {
          // Read again here, as the value may have changed while the card waited for its turn.
          _mouseSeen = ui::mouseSeen().get();
          // Makes the next build pass fade as false, which gives the buttons a duration of 0.
          _atOnce = true;
        });
      });
    });
  }
  // Told only of a change of hover or focus, which fades.
  void didChangeDependencies() override { _atOnce = false; }
  // Drops both the listener and a turn that may still be waiting.
  void dispose() override {
    _seen = {};
    _turn = {};
  }
  ui::Ref build(ui::Context& cx) override {
    PosterActions::Fields shown = view().f;
    const PosterHoverScope* hover = PosterHover::of(cx);
    // Until a mouse is seen the actions stay up, as there is no hover to bring them out. Once it
    // is seen, a card neither hovered nor focused hides them.
    shown.visible = hover->showActions || !_mouseSeen;
    shown.fade = !_atOnce;
    return ui::make<PosterActions>(std::move(shown));
  }

 private:
  bool _atOnce = false, _mouseSeen = false;
  base::Subscription _seen, _turn;
};

std::unique_ptr<ui::StateBase> HoverActions::createState() const { return std::make_unique<HoverActionsState>(); }

// The card's column; a state for the alive guard its menu's toggles check.
class CardBody : public ui::StatefulView {
 public:
  CardBody(ContentCard::Fields f, bool withMenu) : f(std::move(f)), withMenu(withMenu) {}
  const ContentCard::Fields f;
  const bool withMenu;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Lays out the poster over the texts and handles presses for the whole card. With a menu it also
// answers the secondary tap and the menu keys; both end in openMenu.
class CardBodyState : public ui::State<CardBody> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const ContentCard::Fields& f = view().f;
    const AppColors& c = AppColors::of(cx);
    ui::Refs col{poster(cx), ui::Gap(4),
                 ui::Text(f.title, {.style = AppTypography::head(
                                        14, {.color = c.text, .height = 1.375, .letterSpacing = 0, .weight = 500}),
                                    .maxLines = 2,
                                    .overflow = ui::TextOverflow::ellipsis})};
    if (f.note) {
      col.push_back(ui::Gap(2));
      col.push_back(ui::Text(*f.note, {.style = AppTypography::body(14, {.color = kRatingAmber, .weight = 600}),
                                       .maxLines = 1,
                                       .softWrap = false,
                                       .overflow = ui::TextOverflow::ellipsis}));
    }
    if (f.rating || f.year) {
      ui::Refs chips;
      if (f.rating) chips.push_back(metaChip(cx, *f.rating, true));
      // The gap belongs between two chips, so a lone one gets none.
      if (f.rating && f.year) chips.push_back(ui::Gap(6));
      if (f.year) chips.push_back(metaChip(cx, std::to_string(*f.year), false));
      col.push_back(ui::Gap(2));
      col.push_back(ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(chips)));
    }
    ui::Ref column =
        ui::Sized({.width = f.width},
                  ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                             std::move(col)));
    // The press covers the whole column, so a tap on the title or chips opens the card as one on
    // the picture does.
    TactileOptions press{.onTap = f.onTap, .scale = 0.955};
    if (view().withMenu) press.onSecondaryTapUp = [this](ui::Offset at) { openMenu(at); };
    // The press region hears the mouse for the hover: one region for both.
    if (const PosterHoverScope* hover = cx.find<PosterHoverScope>()) press.onHover = hover->setHovered;
    ui::Ref card = Tactile(std::move(press), column);
    if (!view().withMenu) return card;
    // One tab stop: the quick actions are in the menu, which the menu key or Shift+F10 opens.
    return ui::Focus({.canRequestFocus = false,
                      .skipTraversal = true,
                      .onKey =
                          [this](const ui::KeyEvent& e) {
                            const bool menuKey = e.key == "Menu" || (e.key == "F10" && e.modifiers.shift);
                            // Only the press of the key opens the menu. Its release and other keys
                            // are passed on as ignored.
                            if (!e.down || !menuKey) return ui::KeyResult::ignored;
                            const ui::Rect r = context().rect().value_or(ui::Rect{});
                            // A key press has no pointer position, so the menu opens 12 in from
                            // the card's top left corner: for a card at 200, 300 that is 212, 312.
                            openMenu({r.x + 12, r.y + 12});
                            return ui::KeyResult::handled;
                          }},
                     std::move(card));
  }

 private:
  ui::Ref poster(ui::Context& cx) {
    const ContentCard::Fields& f = view().f;
    const AppColors& c = AppColors::of(cx);
    const ui::MediaData* m = ui::MediaQuery::maybeOf(cx);
    // The card's width in device pixels: 150 wide at a ratio of 1.5 is 225. Without media data the
    // ratio counts as 1.
    const int pixels = static_cast<int>(std::lround(f.width * (m ? m->devicePixelRatio : 1)));
    // Only the hover's own pieces hear it: a hover change rebuilds them, not the card.
    const bool hover = cx.find<PosterHoverScope>() != nullptr;
    const CdnBucket bucket = CdnBuckets::forPixels(pixels);
    // Without a poster the source is null, which PosterImage draws as a plain muted box.
    ui::Ref image = ui::make<PosterImage>(f.poster ? cdnProvider(*f.poster, bucket, pixels) : nullptr,
                                          cdnDecodeWidth(bucket, pixels));
    if (hover) image = ui::make<HoverScale>(image);
    // Later layers lie over earlier ones: picture, actions, type label, corner tag and last the
    // ring.
    ui::Refs layers{ui::PositionedFill(image)};
    // The actions need an id to work on, so a card without one has none.
    if (f.contentId) {
      PosterActions::Fields actions{.contentId = *f.contentId,
                                    .contentType = f.contentType,
                                    .title = f.title,
                                    .posterUrl = f.poster,
                                    .runtimeMinutes = f.runtimeMinutes};
      // Under a hover scope the wrapper decides when the actions show; elsewhere they are built
      // directly.
      ui::Ref shown = hover ? ui::Ref(ui::make<HoverActions>(std::move(actions)))
                            : ui::Ref(ui::make<PosterActions>(std::move(actions)));
      // With a menu the buttons leave the focus order, since the menu offers the same actions.
      // Without one they stay reachable by focus.
      layers.push_back(ui::PositionedFill(ui::ExcludeFocus(shown, view().withMenu)));
    }
    if (f.typeLabel) {
      layers.push_back(ui::Positioned(
          {.left = 6, .bottom = 6},
          ui::Box({.padding = ui::Insets::symmetric(6, 3),
                   .decoration = {.color = ui::Color(0x8C000000),
                                  .radius = 6,
                                  .border = ui::Border::all(ui::Color(0x1FFFFFFF), 1)}},
                  ui::Text(tr(*f.typeLabel),
                           {.style = AppTypography::body(
                                10, {.color = ui::Color(0xD9FFFFFF), .letterSpacing = 0.4, .weight = 500}),
                            .maxLines = 1}))));
    }
    if (AppEdition::amharic && f.contentId) {
      // A null tag means this title has none, and no layer is added.
      if (ui::Ref tag = PosterHooks::cornerTag(*f.contentId))
        layers.push_back(ui::Positioned({.right = 6, .bottom = 6}, tag));
    }
    if (hover) layers.push_back(ui::PositionedFill(ui::make<HoverRing>()));
    // A card 150 wide gets a poster 220 high. The clip keeps the picture inside the rounded box
    // when the hover scales it to 1.04.
    return ui::AspectRatio(15.0 / 22.0, ui::Box({.decoration = {.color = c.muted, .radius = 14}, .clip = true},
                                                ui::Stack({.fit = ui::StackFit::expand}, std::move(layers))));
  }

  // Builds the entries anew each time it opens, so the labels and icons match the marks of that
  // moment. The entries run later, perhaps after the card is gone: they hold their own copy of the
  // fields or the id, and test the guard before they use the context pointer.
  void openMenu(ui::Offset at) {
    const ContentCard::Fields& f = view().f;
    std::vector<MenuAction> actions;
    // A card that can't be tapped has no "Open" entry.
    if (f.onTap) actions.push_back({tr("Open"), AppIcons::info, f.onTap});
    if (f.contentId) {
      const std::int64_t id = *f.contentId;
      const bool inList = hasMark(PosterMark::watchlist, id);
      const bool watched = hasMark(PosterMark::watched, id);
      // Good only while the guard below holds.
      ui::Context* cx = &context();
      auto alive = _alive.guard();
      // Unlike the button on the poster, this entry has no busy state, so the settle function it
      // passes does nothing.
      actions.push_back({tr("Stream"), AppIcons::playCircle, [cx, alive, f] {
                           if (!alive || !PosterHooks::startStream) return;
                           base::spawn(PosterHooks::startStream(*cx, alive,
                                                                {.contentId = *f.contentId,
                                                                 .posterUrl = f.poster,
                                                                 .title = f.title,
                                                                 .runtimeMinutes = f.runtimeMinutes},
                                                                [] {}));
                         }});
      actions.push_back({inList ? tr("Remove from watchlist") : tr("Add to watchlist"),
                         inList ? AppIcons::bookmarkCheck : AppIcons::bookmarkPlus, [cx, alive, id] {
                           // The guard is tested here for the moment of the choice and passed on
                           // for the time after the save.
                           if (alive) base::spawn(toggleMark(*cx, PosterMark::watchlist, id, alive));
                         }});
      actions.push_back({watched ? tr("Mark as not watched") : tr("Mark as watched"), AppIcons::eye, [cx, alive, id] {
                           if (alive) base::spawn(toggleMark(*cx, PosterMark::watched, id, alive));
                         }});
      actions.push_back({tr("Download…"), AppIcons::downloadTray, [cx, alive, f] {
                           if (!alive) return;
                           // The id is present, since this entry is added only for a card that has
                           // one.
                           openDownloadSheet(*cx, {.contentId = *f.contentId,
                                                   .isSeries = isSeriesType(f.contentType),
                                                   .posterUrl = f.poster,
                                                   .runtimeMinutes = f.runtimeMinutes,
                                                   .title = f.title});
                         }});
    }
    base::spawn(showContextMenu(context(), std::move(actions), at));
  }

  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> CardBody::createState() const { return std::make_unique<CardBodyState>(); }

}  // namespace

// Shows the muted colour while there is no source or the picture is loading, and the same colour
// with a broken-image icon when loading fails. The placeholder and error functions run after this
// build, so they hold their colours by value.
ui::Ref PosterImage::build(ui::Context& cx) const {
  const AppColors& c = AppColors::of(cx);
  if (!source) return ui::ColoredBox(c.muted);
  // Decoded for the card's pixel width: laid down as decoded, not resampled by a fraction of a pixel.
  return ui::Image(source, {.fit = ui::BoxFit::cover,
                            .wholePixels = true,
                            .decodeWidth = decodeWidth,
                            .fadeInMs = 200,
                            .placeholder = [muted = c.muted](ui::Context&) { return ui::ColoredBox(muted); },
                            .error =
                                [c](ui::Context&, const std::string&) {
                                  return ui::ColoredBox(
                                      c.muted,
                                      ui::Center(AppIcon(AppIcons::brokenImage, {.size = 22, .color = c.mutedText})));
                                }});
}

std::unique_ptr<ui::StateBase> PosterActions::createState() const { return std::make_unique<PosterActionsState>(); }
std::unique_ptr<ui::StateBase> PosterHover::createState() const { return std::make_unique<PosterHoverState>(); }

// On the mobile layout the body stands without the hover wrapper, so it finds no hover scope and
// leaves out the scale, the ring and the hover-driven actions. On desktop it gets the wrapper and
// the menu together.
ui::Ref ContentCard::build(ui::Context& cx) const {
  if (!desktopLayoutOf(cx)) return ui::make<CardBody>(f, false);
  return ui::make<PosterHover>(ui::make<CardBody>(f, true));
}

}  // namespace bl
