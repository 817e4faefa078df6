#pragma once
// What the title page and the viewer's marks serve to the rest of the program:
// the page itself on the shell's navigator, and a poster's marks and download
// sheet. The wiring room fills the doors with these.

#include <cstdint>
#include <optional>

#include "base/async/task.h"
#include "core/deep_links.h"
#include "core/widgets/content_card.h"
#include "ui/view.h"

namespace bl {

// Pushes the title's page on the shell's navigator, playing a linked place once.
void openTitlePage(ui::Context& cx, std::int64_t contentId, std::optional<WatchPlace> play);
// The same, showing the caller's title and backdrop until the detail arrives.
void openTitlePageWith(ui::Context& cx, std::int64_t contentId, std::optional<std::string> title,
                       std::optional<std::string> backdropUrl);

bool posterHasMark(PosterMark mark, std::int64_t contentId);
base::Task<> togglePosterMark(PosterMark mark, std::int64_t contentId);
void showPosterDownloadSheet(ui::Context& cx, PosterDownloadRequest request);

}  // namespace bl
