#pragma once
// The one screen through which a viewer enters a watch party by its code: it
// previews the party (again every 20 s while live and not joined), signs in
// and joins, plays the party's title, follows the party to other titles,
// shows how the party went and opens its recap. It owns its party session
// from the first join until it closes, and clears the party slots then.
//
//   co_await openWatchParty(cx, code);   // ends when the screen closes

#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/api/api_content.h"
#include "core/later_subsystems.h"
#include "ui/geometry.h"
#include "ui/navigation/navigator.h"
#include "ui/view.h"

namespace bl::party {

// Where the party panel sits beside the stream player.
enum class PartyLayout { docked, stacked, drawer };
PartyLayout partyLayoutOf(ui::Size window);

// Only ASCII letters and digits name a party; anything else is never sent.
bool isPartyCode(const std::string& code);

class WatchPartyDoors {
 public:
  // The recap of a party that ended; ends when it closes.
  static inline base::Slot<base::Task<>(ui::Context&, std::string code, std::optional<std::int64_t> circleId,
                                        bool justEnded)>
      openPartyRecap{"WatchPartyDoors.openPartyRecap"};
  // The circles' title picker under a heading; none when it closed without a pick.
  static inline base::Slot<base::Task<std::optional<ApiContent>>(ui::Context&, std::string heading)> pickTitle{
      "WatchPartyDoors.pickTitle"};
};

class WatchPartyScreen : public ui::StatefulView {
 public:
  explicit WatchPartyScreen(std::string code) : code(std::move(code)) {}
  const std::string code;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Pushes the screen on the root navigator; ends when it is closed.
base::Task<> openWatchParty(ui::Context& cx, std::string code);
base::Task<> openWatchPartyOn(ui::NavigatorState& root, std::string code);

}  // namespace bl::party
