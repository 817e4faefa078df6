/*
 * Builds the card in layers: ContinueCard::build picks the desktop or the plain form, card() adds
 * the presses, the menu key and the title line, and picture() stacks what lies over the artwork.
 * On the desktop HoverCard calls card() again whenever the pointer enters or leaves. The remove
 * callback travels beside the options, as it is emptied off the desktop and while the player
 * opens; the close button, the right click and the menu key all depend on that passed copy. Long
 * press reads the one in the options instead, so it can remove in both layouts.
 */
#include "features/home/widgets/continue_card.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "platform/images/network_image.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// Pointer entry and exit rebuild the card with the hovered flag.
class HoverCard : public ui::StatefulView {
 public:
  explicit HoverCard(std::function<ui::Ref(bool hovered)> card) : card(std::move(card)) {}
  const std::function<ui::Ref(bool)> card;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class HoverCardState : public ui::State<HoverCard> {
 public:
  ui::Ref build(ui::Context&) override {
    return ui::MouseRegion({.onEnter = [this](const ui::PointerDetails&) { setState([&] { _hovered = true; }); },
                            .onExit = [this](const ui::PointerDetails&) { setState([&] { _hovered = false; }); },
                            .opaque = false},
                           view().card(_hovered));
  }

 private:
  bool _hovered = false;
};

std::unique_ptr<ui::StateBase> HoverCard::createState() const { return std::make_unique<HoverCardState>(); }

// Resume runs the same callback as a tap on the card, and Details is listed only when the owner
// gave a handler. The menu runs as a spawned task, so the press or key handler returns without
// waiting for a choice.
void openMenu(ui::Context& cx, const ContinueCardOptions& o, ui::Offset at, std::function<void()> remove) {
  std::vector<MenuAction> actions = {{tr("Resume"), AppIcons::play, o.onTap}};
  if (o.onDetails) actions.push_back({tr("Details"), AppIcons::info, o.onDetails});
  actions.push_back({tr("Remove from Continue watching"), AppIcons::close, std::move(remove)});
  base::spawn(showContextMenu(cx, std::move(actions), at));
}

// The share is clamped because the progress comes with the item: 1.2 fills the bar and -0.1 leaves
// it empty. On a card 320 wide, 0.25 colours the first 80 from the left.
ui::Ref progressBar(double progress) {
  const double share = std::clamp(progress, 0.0, 1.0);
  return ui::Sized({.height = 4},
                   ui::Stack({.fit = ui::StackFit::expand},
                             {ui::ColoredBox(ui::Color(0x47FFFFFF)),
                              ui::FractionallySized({.widthFactor = share, .alignment = ui::Alignment::centerLeft},
                                                    ui::ColoredBox(ui::Color(0xFFE50914)))}));
}

// A full address is sized in place; a picture the service names by path comes from the CDN.
ui::ImageSource artworkOf(const std::string& address, int decode) {
  // A search from the end limited to position 0 can match only at the very start, so this is a
  // prefix test, and it takes "https" as well.
  if (address.rfind("http", 0) == 0) return platform::networkImage(sizedBackdrop(address, decode));
  return cdnProvider(address, CdnBuckets::forPixels(decode), decode);
}

// Two stacks: the inner one holds the card colour, the artwork and the veil shown while opening,
// the outer one the time left, the bar and the close button. The veil therefore never covers the
// bar or the time.
ui::Ref picture(ui::Context& cx, const ContinueCardOptions& o, bool hovered, const std::function<void()>& onRemove) {
  const AppColors& p = c(cx);
  // Decoded at the width in device pixels, not in layout units: 320 at a ratio of 1.5 asks for
  // 480. The height follows from the picture.
  const int decode = static_cast<int>(std::lround(o.width * ui::MediaQuery::of(cx).devicePixelRatio));
  ui::Refs layers = {ui::ColoredBox(p.card)};
  // Without artwork the plain card colour stays as the picture.
  if (!o.item.artwork.empty())
    layers.push_back(ui::Image(artworkOf(o.item.artwork, decode),
                               {.fit = ui::BoxFit::cover, .decodeWidth = decode, .fadeInMs = 200}));
  if (o.opening)
    layers.push_back(
        ui::Keyed(ui::Key("continue-card-loading"),
                  ui::ColoredBox(
                      ui::Color(0x73000000),
                      ui::Center(ui::Semantics({.label = tr("Opening the player"), .role = ui::SemanticsRole::progress},
                                               ui::CircularProgress({.size = 26, .color = ui::Color(0xFFFFFFFF)}))))));
  ui::Refs over = {ui::PositionedFill(ui::Stack({.fit = ui::StackFit::expand}, std::move(layers)))};
  if (!o.item.remaining.empty())
    over.push_back(ui::Positioned(
        {.right = 8, .bottom = 10},
        ui::Box({.padding = ui::Insets::symmetric(7, 3), .decoration = {.color = ui::Color(0xB3000000), .radius = 6}},
                ui::Text(o.item.remaining, {.style = AppTypography::body(11, {.color = ui::Color(0xFFFFFFFF)})}))));
  over.push_back(ui::Positioned({.left = 0, .right = 0, .bottom = 0}, progressBar(o.item.progress)));
  // The button stays in the tree while hidden so that its opacity can animate both ways. The two
  // wrappers take !hovered as their switch, so the unseen button gets neither clicks nor focus.
  // With an empty callback it is not built at all.
  if (onRemove)
    over.push_back(ui::Positioned(
        {.top = 8, .right = 8},
        // Hidden, it is no tab stop either: the keyboard reaches Remove through the card's menu.
        ui::ExcludeFocus(
            ui::IgnorePointer(
                ui::AnimatedOpacity(hovered ? 1.0 : 0.0, {.durationMs = 160},
                                    ui::Keyed(ui::Key("continue-card-remove"),
                                              OverlayCircleButton({.icon = AppIcons::close,
                                                                   .diameter = 30,
                                                                   .iconSize = 14,
                                                                   .onTap = onRemove,
                                                                   .tooltip = tr("Remove from Continue watching")}))),
                !hovered),
            !hovered)));
  return ui::ClipRRect(ui::Radius(14),
                       ui::AspectRatio(16.0 / 9, ui::Stack({.fit = ui::StackFit::expand}, std::move(over))));
}

// The handlers run after this call has returned, so they copy the options and the callback; cx
// they hold by reference, so it has to outlive them.
ui::Ref card(ui::Context& cx, const ContinueCardOptions& o, bool hovered, std::function<void()> onRemove) {
  auto longPress = [&cx, o] {
    if (o.opening) return;
    // With no details to offer, a long press removes the entry at once and opens no menu; with no
    // remove callback either, it does nothing.
    if (!o.onDetails) {
      if (o.onRemove) o.onRemove();
      return;
    }
    // The box is looked up when the press happens, so the menu opens at the card's centre as it
    // then lies, after any scrolling. Without a box the position falls back to the origin.
    const ui::RenderBox* box = cx.renderBox();
    const ui::Offset at = box ? box->globalRect().center() : ui::Offset{};
    openMenu(cx, o, at, o.onRemove);
  };
  TactileOptions press{.onTap = o.onTap, .onLongPress = longPress, .scale = 0.955};
  if (onRemove) press.onSecondaryTapUp = [&cx, o, onRemove](ui::Offset at) { openMenu(cx, o, at, onRemove); };
  // One tab stop: the menu key or Shift+F10 opens the card's menu, as on the poster cards.
  const auto menuKey = [&cx, o, onRemove](const ui::KeyEvent& e) {
    const bool menu = e.key == "Menu" || (e.key == "F10" && e.modifiers.shift);
    // Key releases, other keys and cards with no remove callback are reported as ignored, so this
    // handler does not claim them.
    if (!e.down || !menu || !onRemove) return ui::KeyResult::ignored;
    const ui::RenderBox* box = cx.renderBox();
    openMenu(cx, o, box ? box->globalRect().center() : ui::Offset{}, onRemove);
    return ui::KeyResult::handled;
  };
  ui::Ref column = ui::Sized(
      {.width = o.width},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                 {picture(cx, o, hovered, onRemove), ui::Gap(8),
                  ui::Text(o.item.label, {.style = AppTypography::body(13, {.color = c(cx).text, .weight = 500}),
                                          .maxLines = 1,
                                          .overflow = ui::TextOverflow::ellipsis})}));
  // This Focus is no stop of its own: it can't take focus and is skipped in traversal, and is
  // there only to hear menuKey's keys.
  return ui::Focus({.canRequestFocus = false, .skipTraversal = true, .onKey = menuKey},
                   Tactile(std::move(press), column));
}

}  // namespace

std::string sizedBackdrop(const std::string& address, int width) {
  const std::size_t at = address.find("width=");
  if (at == std::string::npos) return address;
  // Skips the six characters of "width=". The old value then ends at "&", "," or "/", or at the
  // end of the address, so both query and path forms work: "a?width=1280&q=80" at 480 gives
  // "a?width=480&q=80".
  const std::size_t from = at + 6;
  std::size_t to = from;
  while (to < address.size() && address[to] != '&' && address[to] != ',' && address[to] != '/') ++to;
  return address.substr(0, from) + std::to_string(width) + address.substr(to);
}

ui::Ref ContinueCard::build(ui::Context& cx) const {
  if (!desktopLayout(cx)) return card(cx, o, false, nullptr);
  // The hover builder runs again on later pointer events, so it keeps its own copy of the options
  // rather than a reference into this view.
  const ContinueCardOptions opts = o;
  return ui::make<HoverCard>([&cx, opts](bool hovered) {
    return card(cx, opts, hovered, opts.opening ? std::function<void()>() : opts.onRemove);
  });
}

}  // namespace bl
