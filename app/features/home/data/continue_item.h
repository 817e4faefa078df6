#pragma once
// The data of one continue-watching card, as the home feed draws it.

#include <optional>
#include <string>

namespace bl {

struct ContinueItem {
  std::string label;
  double progress = 0;  // 0..1
  std::string remaining;
  std::string artwork;
};

// The first path that is present and not blank, else "" (the home passes the
// backdrop first, then the poster).
std::string continueArtwork(const std::optional<std::string>& first, const std::optional<std::string>& second);

}  // namespace bl
