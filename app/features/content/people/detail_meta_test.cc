// The facts and credits of a title's page: what collapses, repeats dropped,
// headings, and the person and studio pages they open.
#include "features/content/people/detail_meta.h"

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/shell/desktop_shell.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/tester.h"

namespace bl {
namespace {

// Ids run from 1 to n without repeats, so dropping duplicates removes none of them, and the name
// carries the id: "P9" is the ninth person.
std::vector<CreditedPerson> people(int n) {
  std::vector<CreditedPerson> out;
  for (int i = 1; i <= n; ++i) out.push_back({.personId = i, .name = "P" + std::to_string(i), .role = "Actor"});
  return out;
}

// The limit tried here is two rows of the grid. At 600 off the desktop that is 4 columns and 8
// people: 12 would hide 4, half the limit, while 11 would hide 3 and stay open. On the desktop at
// 1000 it is 7 columns and 14 people, so 21 hides 7 and collapses, and 20 hides 6 and doesn't.
TEST(DetailCredits, WhatCollapsesAndWhatRepeats) {
  struct Case {
    double width;
    bool desktop;
    std::size_t count;
    bool collapsible;
  } cases[] = {{600, false, 11, false}, {600, false, 12, true}, {1000, true, 20, false}, {1000, true, 21, true}};
  for (const Case& c : cases) {
    const int columns = personColumns(c.width, c.desktop);
    EXPECT_EQ(collapses(c.count, static_cast<std::size_t>(columns * 2)), c.collapsible) << c.count;
  }
  EXPECT_EQ(personColumns(1000, true), 7);
  EXPECT_EQ(personColumns(1000, false), 4);
  // The second entry with id 1 goes and both entries without an id stay, which leaves 3.
  std::vector<CreditedPerson> listed = {
      {.personId = 1, .name = "A"}, {.personId = 1, .name = "A again"}, {.name = "No id"}, {.name = "No id"}};
  EXPECT_EQ(uniquePeople(listed).size(), 3u);
}

class CreditsViewTest : public ::testing::Test {
 protected:
  // Either block may be null, so Nothing stands in for it in the column. The detail is captured by
  // value because the builder runs after this call, and the navigator gives taps a place to push
  // pages.
  void mount(const ContentDetail& d) {
    auto route = ui::pageRoute({.builder = [d](ui::Context&) {
      return ui::ScrollView(
          {}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                         {DetailMeta(d) ? DetailMeta(d) : ui::Nothing(),
                          DetailCredits(d) ? DetailCredits(d) : ui::Nothing()}));
    }});
    t.mount(
        Themed(AppTheme::dark(),
               ui::make<DesktopShell>(false, ui::make<ui::Navigator>(ui::NavigatorOptions{.initialRoutes = {route}}))));
    t.pumpAndSettle();
  }
  ui::Tester t{{.size = {600, 3000}}};
};

TEST_F(CreditsViewTest, ActorsAndStudiosCollapseAndOpenTheirPages) {
  ContentDetail d;
  d.contentId = 42;
  d.directors = {{.personId = 100, .name = "Mira", .role = "Director"}};
  d.actors = people(12);
  d.studios = {{.id = 5, .title = "North"}, {.title = "South"}, {.id = 7, .title = "East"}, {.id = 8, .title = "West"}};
  d.tags = {"slow", "train"};
  mount(d);
  EXPECT_TRUE(t.exists(ui::find::text("Director")));
  EXPECT_TRUE(t.exists(ui::find::text("TAGS")));
  EXPECT_TRUE(t.exists(ui::find::text("P8")));
  // Twelve actors in four columns show two rows, P1 to P8, and the control counts the other four.
  EXPECT_FALSE(t.exists(ui::find::text("P9")));
  EXPECT_TRUE(t.exists(ui::find::text("Show 4 more")));
  EXPECT_TRUE(t.exists(ui::find::text("Show 1 more")));
  EXPECT_FALSE(t.exists(ui::find::text("West")));
  t.tap(ui::find::text("Show 1 more"));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("West")));
  EXPECT_TRUE(t.exists(ui::find::text("Show less")));
  // North still showing proves that the tap pushed no page over this one.
  t.tap(ui::find::text("South"));  // no id: no page
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::text("North")));
  t.tap(ui::find::text("P3"));
  t.pumpAndSettle();
  EXPECT_TRUE(t.exists(ui::find::byKey(ui::Key("person-3"))));
}

TEST_F(CreditsViewTest, ATitleWithoutFactsOrCreditsShowsNeither) {
  ContentDetail d;
  EXPECT_EQ(DetailMeta(d), nullptr);
  EXPECT_EQ(DetailCredits(d), nullptr);
  // Two directors turn the heading plural.
  d.directors = {{.personId = 1, .name = "A"}, {.personId = 2, .name = "B"}};
  mount(d);
  EXPECT_TRUE(t.exists(ui::find::text("Directors")));
}

}  // namespace
}  // namespace bl
