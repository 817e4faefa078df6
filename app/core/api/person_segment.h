#pragma once
// A person's id as the last segment of a request path. An id that cannot stand as one (empty,
// "." or "..", which the address would lose or climb) fails as ApiException before anything is
// sent, as an answer the viewer is told about.

#include <string>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/utils/path_segment.h"

namespace bl {

inline std::string personSegment(const std::string& personId) {
  const std::optional<std::string> segment = idSegment(personId);
  if (!segment) throw ApiException(tr("That person could not be found."));
  return *segment;
}

}  // namespace bl
