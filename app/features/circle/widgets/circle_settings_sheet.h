#pragma once
// Where a circle is managed: its photo and name, the invite link, the cover
// film, the members, leaving and deleting. What the viewer may change follows
// the detail's owner flag. Answers true once the viewer left or deleted the
// circle, false after Close.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "features/circle/data/circle_models.h"
#include "ui/view.h"

namespace bl {

base::Task<std::optional<bool>> showCircleSettingsSheet(ui::Context& cx, CircleDetail detail);

// A photo's content type from its file name, or none for a kind that is not taken.
std::optional<std::string> photoContentType(const std::string& fileName);
inline constexpr std::uintmax_t kPhotoLimitBytes = 5'242'880;

// The body of the delete question for this many members in all.
std::string deleteCircleText(std::size_t members);

}  // namespace bl
