#pragma once
// A season and episode number (as a party or a link names them) found in a title's stream
// catalogue: the season variant's key and the episode's index in that variant's list.
//
//   auto found = co_await partyEpisode(contentId, 2, 5);   // {"s2", 4}, or none
//
// A service failure or a catalogue that is not a series answers none; a failure while reading a
// variant's episodes reaches the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/async/task.h"

namespace bl {

base::Task<std::optional<std::pair<std::string, std::int64_t>>> partyEpisode(std::int64_t contentId,
                                                                             std::int64_t season, std::int64_t episode);

// The episode number a label carries: "S01E05" gives 5, "Episode 12" gives 12; none otherwise.
std::optional<std::int64_t> episodeNumberOfLabel(std::string_view label);

}  // namespace bl
