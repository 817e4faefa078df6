// What a screen reader hears from the desktop shell's sidebar, and what its actions do.
#include <gtest/gtest.h>

#include "app_main.h"
#include "core/storage/app_storage.h"
#include "core/storage/test_folders.h"
#include "features/shell/app_shell.h"
#include "ui/tester.h"

namespace bl {
namespace {

using ui::SemanticsAction;
using ui::SemanticsRole;

TEST(ShellSemantics, SidebarEntriesAndTheRailToggleAreButtonsWithTheirStates) {
  AppStorage::resetForTest();
  test::TestFolders folders;
  AppStorage::prefs()->remove(AppShell::kRailCollapsedKey);
  {
    ui::Tester t({.size = {1200, 800}});
    t.mount(ui::make<BrisaluneApp>());
    t.pumpAndSettle();
    auto& shell = t.state<AppShellState>(ui::find::byType<AppShell>());
    ASSERT_FALSE(shell.railPinned());

    EXPECT_EQ(t.semanticsOne({"Home", SemanticsRole::button}).data.flags.selected, true) << t.dumpSemantics();
    EXPECT_EQ(t.semanticsOne({"Browse", SemanticsRole::button}).data.flags.selected, false);

    EXPECT_TRUE(t.perform({"Browse", SemanticsRole::button}, SemanticsAction::tap));
    t.pumpAndSettle();
    EXPECT_EQ(shell.tab(), DockTab::browse);
    EXPECT_EQ(t.semanticsOne({"Browse", SemanticsRole::button}).data.flags.selected, true);

    EXPECT_TRUE(t.perform({"Keep the sidebar open", SemanticsRole::button}, SemanticsAction::tap));
    t.pumpAndSettle();
    EXPECT_TRUE(shell.railPinned());
    EXPECT_TRUE(t.semanticsExists({"Collapse sidebar", SemanticsRole::button})) << t.dumpSemantics();
  }
  AppStorage::resetForTest();
}

// Under 900 wide: the dock's entries are buttons with their selected state, and the search panel
// is a dialog whose barrier a reader can close it by.
TEST(ShellSemantics, TheDocksEntriesAndTheSearchBarrier) {
  AppStorage::resetForTest();
  test::TestFolders folders;
  {
    ui::Tester t({.size = {600, 800}});
    t.mount(ui::make<BrisaluneApp>());
    t.pumpAndSettle();
    EXPECT_EQ(t.semanticsOne({"Home", SemanticsRole::button}).data.flags.selected, true) << t.dumpSemantics();
    EXPECT_EQ(t.semanticsOne({"Search", SemanticsRole::button}).data.flags.selected, false);
    ASSERT_TRUE(t.perform({"Search", SemanticsRole::button}, SemanticsAction::tap));
    t.pumpAndSettle();
    EXPECT_TRUE(t.semanticsExists({"Search", SemanticsRole::dialog})) << t.dumpSemantics();
    // The page below the dialog is not read while it shows.
    EXPECT_FALSE(t.semanticsExists({"Home", SemanticsRole::button}));
    ASSERT_TRUE(t.perform({"Close search", SemanticsRole::button}, SemanticsAction::tap));
    t.pumpAndSettle();
    EXPECT_FALSE(t.semanticsExists({"Search", SemanticsRole::dialog}));
    EXPECT_TRUE(t.semanticsExists({"Home", SemanticsRole::button}));
  }
  AppStorage::resetForTest();
}

}  // namespace
}  // namespace bl
