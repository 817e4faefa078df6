#pragma once
// What a release file's name says: resolution, codec, container, release group.
// Shared by stream selection and the download sheets.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace bl {

std::optional<std::string> parseResolution(std::optional<std::string_view> text);
std::optional<int> resolutionHeight(std::optional<std::string_view> resolution);
std::optional<std::string> parseCodec(std::optional<std::string_view> text);
std::optional<std::string> parseContainer(std::string_view fileName);
std::optional<std::string> containerName(std::optional<std::string_view> container);
std::optional<std::string> parseEncoder(std::string_view fileName);
// The 72 lower-case release, codec, audio and language tags that are never a release group.
const std::unordered_set<std::string_view>& nonGroupWords();

}  // namespace bl
