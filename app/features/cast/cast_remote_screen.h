#pragma once
// The TV remote: a dark full page that drives the connected TV through the
// cast controller. It shows what the TV last reported carried forward to now,
// with the commands still on their way laid over it, and closes by itself once
// no TV is connected.
//
//   base::spawn(openCastRemote(cx));

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/cast/data/cast_math.h"
#include "ui/view.h"

namespace bl {

class CastRemoteScreen : public ui::StatefulView {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Pushes the remote on the root navigator; completes when it goes.
base::Task<> openCastRemote(ui::Context& cx);

// The picture of what plays: the TV's own title's poster unless it is still
// starting what this device sent; empty when there is none.
std::string remotePoster(RemotePhase phase, const CastState* state, const std::optional<SentTitle>& sent,
                         const std::map<std::int64_t, std::string>& posters);

// The title line and the status line of a phase.
struct RemoteWords {
  std::string title;
  std::string status;
};
RemoteWords remoteWords(RemotePhase phase, const ConnectedTv& tv, const CastState* state,
                        const std::optional<SentTitle>& sent);

}  // namespace bl
