/*
 * Runs a table of texts through both link functions: accepted texts must match and rejected ones
 * must also yield an empty id.
 */
#include "features/requests/data/imdb_link.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(ImdbLink, KnowsTitleIdsAndTitleLinks) {
  // The digit limits are tried from both sides: 5 digits fail, 6 pass, and 11 fail because no word
  // boundary follows the tenth.
  const struct {
    const char* text;
    bool link;
    // Left empty in an accepted row, it means that only the match is checked.
    const char* id = "";
  } cases[] = {
      {"tt0111161", true, "tt0111161"},
      {"  TT0111161 ", true, "tt0111161"},
      {"tt123456", true, "tt123456"},
      {"tt12345678901", false},
      {"tt12345", false},
      {"https://www.imdb.com/title/tt0111161/", true, "tt0111161"},
      {"http://m.imdb.com/title/tt0111161/?ref_=nv", true},
      {"imdb.com/title/tt0111161", true},
      {"www.imdb.com/de/title/tt0111161", true},
      {"https://www.imdb.com/pt-br/title/tt0111161/", true},
      {"title/tt0111161", true},
      {"https://www.imdb.com/name/nm0000151/", false},
      {"https://example.com/title/tt0111161", false},
      {"the tt0111161", false},
      {"tt0111161x", false},
      {"dune", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isImdbLink(c.text), c.link) << c.text;
    if (c.link && *c.id) {
      EXPECT_EQ(imdbIdOf(c.text), c.id) << c.text;
    }
    if (!c.link) {
      EXPECT_EQ(imdbIdOf(c.text), "") << c.text;
    }
  }
}

}  // namespace
}  // namespace bl
