#pragma once
// A person's page: the titles they are credited on as the generic page of
// titles, under a header of their portrait (the credits card's shared element
// when opened with its scope), their name and their roles.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// The header alone (the page and its tests).
ui::Ref PersonHeader(const PersonPage& person);

}  // namespace bl
