/*
 * Drives matchSeasonRows through one table of button and folder lists and compares its answer as
 * flat strings. The cases build their input with node() and button(), and rows() turns the result
 * into text, so a mismatch prints whole rows next to the case's description. They go from lists
 * with one side empty, through matching by name, to start tokens, tokens that several folders
 * share and a folder that several buttons share.
 */
#include "features/content/data/download_seasons.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

SeasonNodeRef node(std::string id, std::string label, std::optional<std::string> token = std::nullopt) {
  return {.node = {.buttonId = std::move(id), .label = std::move(label)}, .token = std::move(token)};
}

SeasonButtonRef button(std::string text, std::optional<std::string> token = std::nullopt) {
  // Built before text and token are moved from. The text stands in for a missing token, and the
  // url is never empty, which rows() needs to tell a button's row from an appended folder.
  std::string url = "https://t.me/bot?start=" + token.value_or(text);
  return {.text = std::move(text), .url = std::move(url), .token = std::move(token)};
}

// "label|url-or-empty|folder id-or-none" per row.
std::vector<std::string> rows(const std::vector<DownloadSeason>& seasons) {
  std::vector<std::string> out;
  for (const auto& s : seasons) {
    // An appended folder reads "Season 1||a", a button that found no folder "Season 1|link|none".
    // The url's own text is not compared, only whether there is one.
    out.push_back(s.label + "|" + (s.url.empty() ? "" : "link") + "|" + (s.node ? s.node->buttonId : "none"));
  }
  return out;
}

TEST(MatchSeasonRows, ByTokenThenByNameThatOneFolderHas) {
  struct Case {
    const char* what;
    std::vector<SeasonButtonRef> buttons;
    std::vector<SeasonNodeRef> nodes;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"folders alone become seasons",
       {},
       {node("a", "Season 1"), node("b", "Season 2")},
       {"Season 1||a", "Season 2||b"}},
      {"buttons alone keep their links", {button("Season 1")}, {}, {"Season 1|link|none"}},
      {"a year in brackets is left out at the last tier",
       {button("Season 1 (2019)")},
       {node("a", "season  1")},
       {"Season 1 (2019)|link|a"}},
      {"brackets become blanks at the middle tier",
       {button("[Season 2]")},
       {node("a", "Season 2"), node("b", "Season 2 (Extras)")},
       {"[Season 2]|link|a", "Season 2 (Extras)||b"}},
      {"two folders of one name match no button and both follow",
       {button("Season 1")},
       {node("a", "Season 1"), node("b", "Season 1")},
       {"Season 1|link|none", "Season 1||a", "Season 1||b"}},
      {"a token several folders carry: the one named like the button",
       {button("Season 3", "s3")},
       {node("a", "S3 part", "s3"), node("b", " SEASON 3 ", "s3")},
       {"Season 3|link|b", "S3 part||a"}},
      {"a token several folders carry, none named like it: the first",
       {button("Third", "s3")},
       {node("a", "S3 part", "s3"), node("b", "Season 3", "s3")},
       {"Third|link|a", "Season 3||b"}},
      {"an unknown token falls back to the name",
       {button("Season 1", "zz")},
       {node("a", "Season 1", "s1")},
       {"Season 1|link|a"}},
      {"one folder serves two buttons and is not appended again",
       {button("Season 1", "s1"), button("Season 1 (Hindi)", "s1")},
       {node("a", "Season 1", "s1"), node("b", "Season 2")},
       {"Season 1|link|a", "Season 1 (Hindi)|link|a", "Season 2||b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rows(matchSeasonRows(c.buttons, c.nodes)), c.rows) << c.what;
  }
}

}  // namespace
}  // namespace bl
