#pragma once
// The number of unfinished downloads as a small brand-coloured pill on the
// Downloads entries; nothing while none is unfinished. It recounts when first
// shown and rebuilds when the count changes; while it is shown and the count is
// above zero, the counter keeps recounting on its own.
//
//   DownloadCountBadge(c.card)   // ringed in the colour of the surface below

#include <optional>
#include <string>

#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

ui::Ref DownloadCountBadge(std::optional<ui::Color> ring = std::nullopt);

// "99+" from 100.
std::string downloadCountText(int count);
// "{0} in progress" with "1 download" or "<n> downloads".
std::string downloadCountLabel(int count);

}  // namespace bl
