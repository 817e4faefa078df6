#pragma once
// A value from an answer or a link that goes into an address, written as one
// path segment: "/", "?", "#", "%" and spaces are escaped, and a
// segment of dots alone ("." or "..") is escaped whole.

#include <optional>
#include <string>
#include <string_view>

namespace bl {

std::string pathSegment(std::string_view value);
// The same for a segment that names a resource: an empty one, or one of dots alone, which the
// address parser reads as a step up even when escaped, throws std::invalid_argument.
std::string resourceSegment(std::string_view value);

// An id as the last segment of a request path; none for an id that cannot
// stand as one (empty, "." or ".."), since the address would lose or climb it.
std::optional<std::string> idSegment(std::string_view id);

}  // namespace bl
