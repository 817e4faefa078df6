#pragma once
// Episode labels of the form S01E02: made from numbers, or read out of a
// release file name, so that files, records and subtitles match alike.
//
//   episodeLabelFor(1, 2)                                    // "S01E02"
//   episodeLabelOf("Show.Episode.7", {.seasonLabel = "Season 3"})  // "S03E07"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bl {

std::string episodeLabelFor(std::int64_t season, std::int64_t episode);

struct EpisodeLabelOptions {
  std::optional<std::string> seasonLabel;
};

std::optional<std::string> episodeLabelOf(std::string_view fileName, EpisodeLabelOptions options = {});

}  // namespace bl
