#pragma once
// A value from an answer or a link that goes into an address, written as one
// path segment: "/", "?", "#", "%" and spaces are escaped.

#include <string>
#include <string_view>

namespace bl {

std::string pathSegment(std::string_view value);

}  // namespace bl
