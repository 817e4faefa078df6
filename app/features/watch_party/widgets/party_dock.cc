/*
 * Places the party's panel next to the film and frames the party sheet in it. streamPartyPlace
 * turns the window size into a layout and takes the film's area and the panel's width from film()
 * and width(), so beside the film the two add up to the window's width. build() then draws the
 * frame for the same stacked flag, with the sheet lifted above the on-screen keyboard.
 */
#include "features/watch_party/widgets/party_dock.h"
#include "features/watch_party/watch_party_screen.h"

#include <algorithm>

#include "features/watch_party/watch_party_screen.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"

namespace bl::party {

namespace {

constexpr ui::Color kPanel(0xff121216);

// Pads the sheet's bottom by what the on-screen keyboard covers.
ui::Ref OnTheKeyboard(ui::Ref sheet) {
  return ui::Builder(
      [sheet](ui::Context& cx) { return ui::Padding({.bottom = ui::MediaQuery::of(cx).viewInsets.bottom}, sheet); });
}

}  // namespace

// A window 600 wide gives 270, raised to 280; 700 gives 315; 1280 gives 576, cut to 360.
double PartyDock::width(double windowWidth) { return std::clamp(windowWidth * 0.45, 280.0, 360.0); }

ui::Size PartyDock::film(ui::Size window, bool stacked) {
  if (stacked) return {window.width, window.width * 9 / 16};
  return {window.width - width(window.width), window.height};
}

ui::Ref PartyDock::build(ui::Context& cx) const {
  const ui::MediaData& media = ui::MediaQuery::of(cx);
  const ui::Color line = ui::Color::white.withOpacity(0.10);
  // The side that touches the film keeps no safe area; the rest applies inside.
  ui::Insets safe = media.padding;
  if (stacked) {
    safe.top = 0;
  } else {
    safe.left = 0;
  }
  ui::Border edge = stacked ? ui::Border{.top = {line, 1}} : ui::Border{.left = {line, 1}};
  return ui::AnimatedContainer({.padding = safe, .decoration = {.color = kPanel, .border = edge}}, {.durationMs = 200},
                               OnTheKeyboard(ui::make<PartySheet>(session, onClose)));
}

bool inviteFits(double labelWidths, double rowWidth, bool canPick, bool canClose) {
  // With both optional buttons, a row 360 wide leaves 360 - 32 - 108 = 220, so labels of up to 178
  // together fit.
  const double available = rowWidth - 32 - 36 * (1 + (canPick ? 1 : 0) + (canClose ? 1 : 0));
  return labelWidths + 40 + 2 <= available;
}

StreamPartyPlace streamPartyPlace(ui::Size window) {
  const PartyLayout layout = partyLayoutOf(window);
  const bool stacked = layout == PartyLayout::stacked;
  // The drawer gets the same film area as the docked layout, because film() only tells stacked
  // from not stacked.
  return {.layout = stacked                         ? StreamPanelLayout::stacked
                    : layout == PartyLayout::drawer ? StreamPanelLayout::drawer
                                                    : StreamPanelLayout::docked,
          .film = PartyDock::film(window, stacked),
          .panelWidth = PartyDock::width(window.width)};
}

}  // namespace bl::party
