#pragma once
// Browse by tags: the viewer picks tags and filters and sees the titles that
// carry them all, a page of results at a time.

#include <memory>
#include <string>
#include <vector>

#include "ui/view.h"

namespace bl {

class TagBrowseScreen : public ui::StatefulView {
 public:
  // At most the first six preset tags are taken.
  explicit TagBrowseScreen(std::vector<std::string> tags = {})
      : StatefulView(ui::Key("tag-browse")), tags(std::move(tags)) {}
  const std::vector<std::string> tags;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
