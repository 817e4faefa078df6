#pragma once
// The template of a request path: ids become ":id", other unknown segments
// ":p", so reports of one endpoint look alike and carry no personal ids.

#include <string>
#include <string_view>

namespace bl {

class RouteTemplate {
 public:
  // "/api/content/12345/similar?page=2" gives "/api/content/:id/similar".
  // A whole address gives the template of its path. Never fails ("/:p").
  static std::string of(std::string_view pathOrUrl);
};

}  // namespace bl
