#pragma once
// What a release file's name says: resolution, codec, container, release group.

#include <optional>
#include <string>
#include <string_view>

namespace bl {

std::optional<std::string> parseResolution(std::optional<std::string_view> text);
std::optional<int> resolutionHeight(std::optional<std::string_view> resolution);
std::optional<std::string> parseCodec(std::optional<std::string_view> text);
std::optional<std::string> parseContainer(std::string_view fileName);
std::optional<std::string> containerName(std::optional<std::string_view> container);
std::optional<std::string> parseEncoder(std::string_view fileName);
bool isEncoderStopWord(std::string_view word);  // lower-case release, codec, audio and language tags

}  // namespace bl
