#pragma once
// A pasted title link of the film database, or its bare title id.

#include <string>
#include <string_view>

namespace bl {

// The trimmed text, ignoring case, is "tt" and 6 to 10 digits ending at a word
// boundary, alone or after a title link (scheme, host and a language segment
// optional, then "title/").
bool isImdbLink(std::string_view text);
// The title id of such a link in lower case ("tt0111161"), or empty when the text is not one.
std::string imdbIdOf(std::string_view text);

}  // namespace bl
