#pragma once
// The pills over the picture while the network is away: the connection notice
// (offline, or reconnecting with a small ring) and the notice that a partly
// downloaded video has played up to where its download ends.

#include "ui/view.h"

namespace bl {

ui::Ref ConnectionNotice(bool offline);
ui::Ref PartialEdgeNotice();

}  // namespace bl
