#pragma once
// A person's page: the titles they are credited on as the generic page of
// titles, under a header of their portrait (the credits card's shared element
// when opened with its scope), their name and their roles.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

struct PersonPage {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> photo;
  std::vector<std::string> roles;
  std::optional<std::string> heroScope;
};

ui::Ref PersonScreen(PersonPage person);
// The page of titles that a person's and a studio's pages share: filterable, numbered, counted.
ui::Ref CreditTitlesPage(std::string title, ui::Ref header, std::function<base::Task<ApiPage>()> load, ui::Key key);
// The header alone (the page and its tests).
ui::Ref PersonHeader(const PersonPage& person);

}  // namespace bl
