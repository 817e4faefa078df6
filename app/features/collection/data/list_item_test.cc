/*
 * Checks the derived texts, poster addresses, initials and copying of ListItem on small values
 * built in place. The address test sets an environment variable for the image origin and removes
 * it again, so its expected strings don't depend on the machine.
 */
#include "features/collection/data/list_item.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(ListItem, MetaLineCountsAndDates) {
  ListItem one{.itemCount = 1};
  EXPECT_EQ(one.metaLine(), "1 Content");
  ListItem twelve{.itemCount = 12, .editedLabel = "Mar 5, 2025"};
  EXPECT_EQ(twelve.metaLine(), "Last Edited: Mar 5, 2025 • 12 Contents");
}

TEST(ListItem, DisplayNameFallsBackToTheUsername) {
  EXPECT_EQ((ListItem{.owner = "mira", .ownerName = "   "}).displayName(), "mira");
  EXPECT_EQ((ListItem{.owner = "mira", .ownerName = " Mira K "}).displayName(), "Mira K");
}

TEST(ListItem, PosterNamesAreOneEscapedSegmentAndOnlyWebAddressesPassAsThey) {
  g_setenv("BL_CDN_ORIGIN", "http://127.0.0.1:9", TRUE);
  // "httpfoo" starts like a scheme but has no "://", so it is treated as a poster name, while the
  // upper-case scheme still counts as an address and keeps its case.
  ListItem l{.previewPosters = {"abc", "https://x.test/p.jpg", "../a b?c#d", "httpfoo", "HTTP://y.test/q"}};
  EXPECT_EQ(l.posterUrls(), (std::vector<std::string>{"http://127.0.0.1:9/poster/abc.jpeg", "https://x.test/p.jpg",
                                                      "http://127.0.0.1:9/poster/..%2Fa%20b%3Fc%23d.jpeg",
                                                      "http://127.0.0.1:9/poster/httpfoo.jpeg", "HTTP://y.test/q"}));
  g_unsetenv("BL_CDN_ORIGIN");
}

TEST(ListItem, InitialIsTheFirstGraphemeInCapitals) {
  EXPECT_EQ(initialLetter(""), "?");
  EXPECT_EQ(initialLetter("émile"), "É");
  // Two code points make one visible letter here, and the flag below is likewise two code points.
  EXPECT_EQ(initialLetter("e\u0301mile"), "E\u0301");
  EXPECT_EQ(initialLetter("\U0001F1EB\U0001F1F7 trip"), "\U0001F1EB\U0001F1F7");
}

TEST(ListItem, CopyWithKeepsWhatIsNotGiven) {
  ListItem l{.id = 4, .score = 5, .watchedCount = 3};
  // An empty change must give back an equal item, compared field by field.
  EXPECT_EQ(l.copyWith({}), l);
  ListItem voted = l.copyWith({.myVote = 1, .score = 6});
  EXPECT_EQ(voted.myVote, 1);
  EXPECT_EQ(voted.score, 6);
  EXPECT_EQ(voted.watchedCount, 3);
}

}  // namespace
}  // namespace bl
