#pragma once
// The cast bar: a slim card floating at the bottom of the shell's body that
// keeps the TV in sight while the viewer browses. Connected, it names the TV
// and what plays, with its progress, Play or Pause, and opens the remote when
// pressed; offered (no TV connected, one of the account's TVs plays), it lets
// the viewer take that TV over or decline it. With neither it takes no room.
//
//   CastBarOver(body, wide ? 24 : 8)

#include <optional>
#include <string>

#include "features/cast/data/cast_math.h"
#include "ui/view.h"

namespace bl {

// The body with the bar over it: 12 from the sides, the safe-area inset plus gap
// from the bottom, centred and at most 448 wide.
ui::Ref CastBarOver(ui::Ref body, double gap);

class CastBar : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The connected bar's two lines in a phase.
struct CastBarWords {
  std::string title;
  std::string status;
};
CastBarWords castBarWords(RemotePhase phase, const ConnectedTv& tv, const CastState* state,
                          const std::optional<SentTitle>& sent);
// The offered bar's two lines.
CastBarWords offeredBarWords(const CastDevice& device);

}  // namespace bl
