#pragma once
// The season rows of a series' download sheets: the title's Telegram season
// buttons matched to the top folders of its Premium file tree.

#include <optional>
#include <string>
#include <vector>

#include "features/content/data/download_file.h"

namespace bl {

// What the matching reads of a season button.
struct SeasonButtonRef {
  std::string text;
  std::string url;
  std::optional<std::string> token;  // the link's decoded start parameter
};

// What the matching reads of a first-level tree folder.
struct SeasonNodeRef {
  DownloadNode node;
  std::optional<std::string> token;
};

// One row per button, in button order, with the folder it names (by start
// token, else by a name that exactly one folder has); then every folder no
// button found, without a link.
std::vector<DownloadSeason> matchSeasonRows(const std::vector<SeasonButtonRef>& buttons,
                                            const std::vector<SeasonNodeRef>& nodes);

}  // namespace bl
