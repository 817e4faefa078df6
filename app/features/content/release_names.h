#pragma once
// Rules that read a release file's name: its body after the year or
// resolution, and the rank terms that order releases of one title (lower is
// better). Stream selection and the release sheets share them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bl {

class Pattern;

// The year-or-resolution marker after which a release name's body starts.
const Pattern& releaseMarkerPattern();

// The trimmed, lower-cased name without extension and trailing release group,
// cut after the first marker; second is whether a marker was found.
std::pair<std::string, bool> releaseBodyCut(std::string_view fileName);
std::string releaseBody(std::string_view fileName);

// 3 for low-trust copies (cam, telesync, screener...), 2 for remuxes, 1 for AV1, else 0.
int releaseGrade(std::string_view name, std::optional<std::string_view> source = std::nullopt, bool lowTrust = false);
bool isHdrRelease(std::string_view name);
int decodeBurdenRank(std::string_view name);
int editionNameRank(std::string_view name);
int releaseSourceRank(std::string_view name, std::optional<std::string_view> source);
// Element-wise over the common length; negative, 0 or positive.
int compareRankTerms(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b);

}  // namespace bl
