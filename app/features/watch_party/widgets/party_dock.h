#pragma once
// The party's panel beside or under the film of the stream player: a dark
// frame with a line on the side that faces the film, room for the on-screen
// keyboard, and in it the party sheet (chat or people, the voice bar).
//
//   const ui::Size film = PartyDock::film(window, stacked);
//   PartyDock::build(session, stacked, close)

#include <functional>
#include <memory>

#include "features/player/stream/stream_player_screen.h"
#include "features/watch_party/data/party_session.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl::party {

class PartyDock : public ui::StatelessView {
 public:
  PartyDock(std::shared_ptr<PartySession> session, bool stacked, std::function<void()> onClose)
      : session(std::move(session)), stacked(stacked), onClose(std::move(onClose)) {}
  const std::shared_ptr<PartySession> session;
  const bool stacked;
  const std::function<void()> onClose;

  // The panel's width beside the film: 45 % of the window, within 280..360.
  static double width(double windowWidth);
  // What is left for the film: a 16:9 band across the top when stacked, else the window less the panel.
  static ui::Size film(ui::Size window, bool stacked);

  ui::Ref build(ui::Context& cx) const override;
};

// The sheet inside the dock: the header with its tabs, the voice bar, and the chat or the people.
class PartySheet : public ui::StatefulView {
 public:
  PartySheet(std::shared_ptr<PartySession> session, std::function<void()> onClose)
      : StatefulView(ui::Key("party-sheet")), session(std::move(session)), onClose(std::move(onClose)) {}
  const std::shared_ptr<PartySession> session;
  const std::function<void()> onClose;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Where the stream player lays the dock in a window: the layout, the film's area and the panel's width.
StreamPartyPlace streamPartyPlace(ui::Size window);

// Whether the header has room for the invite button beside its two tabs, given their label widths.
bool inviteFits(double labelWidths, double rowWidth, bool canPick, bool canClose);

}  // namespace bl::party
