#pragma once
// The rule that keeps adult searches out of the recent-search list: a query of
// one to six words, each of them an adult or a neutral word, with at least one
// adult word.

#include <string>
#include <string_view>
#include <vector>

namespace bl {

// The words of a query as the rule sees them: lower case, "18 +" joined to
// "18+", split at everything but letters, digits, "+" and "-", edge dashes off.
std::vector<std::string> adultSearchWords(std::string_view text);
bool isAdultSearch(std::string_view text);

}  // namespace bl
