#pragma once
// The title page's "Play on a TV" line: shown while the account may play on a
// TV, a TV is online and none is connected yet. A tap plays the title on the
// one TV there is, or opens the chooser when there are several or the one TV
// already plays something.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

class CastTitleLine : public ui::StatefulView {
 public:
  CastTitleLine(std::int64_t contentId, std::string title, std::optional<std::string> poster)
      : contentId(contentId), title(std::move(title)), poster(std::move(poster)) {}
  const std::int64_t contentId;
  const std::string title;
  const std::optional<std::string> poster;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
