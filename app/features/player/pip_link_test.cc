// The picture-in-picture link against the host's own "brisalune/pip" channel
// on a real window of a private X display.
#include <gtest/gtest.h>

#include "base/async/run_until.h"
#include "core/mac_window.h"
#include "features/player/pip_link.h"
#include "host/window_channel.h"
#include "testing/x11/private_display.h"
#include "ui/channels/method_channel.h"

namespace bl {
namespace {

TEST(PipLink, HearsTheHostsModeKeepsOneOwnerAndSendsPlaying) {
  testing_support::PrivateDisplay display({.width = 1600, .height = 1000});
  ASSERT_TRUE(display.ok());
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  ui::Messenger::resetInstance();
  MacWindow::resetForTest();
  PipLink::resetForTest();
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(window, 1000, 700);
  host::attachWindowChannels(window, ui::Messenger::instance().host(), nullptr);
  gtk_widget_show(GTK_WIDGET(window));
  ASSERT_TRUE(base::runUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }, 5000));

  int first = 0, second = 0;
  std::vector<bool> secondModes;
  PipLink::attach(
      &first, [&](bool) { ++first; }, nullptr);
  PipLink::attach(
      &second, [&](bool on) { secondModes.push_back(on); }, nullptr);
  EXPECT_FALSE(PipLink::detach(&first));  // replaced: cannot undo the newer one

  base::runUntil(MacWindow::enterPip());
  ASSERT_TRUE(base::runUntil([] { return PipLink::inPip(); }, 5000));
  EXPECT_TRUE(PipLink::active().get());
  EXPECT_EQ(secondModes, std::vector<bool>{true});
  EXPECT_EQ(first, 0);
  PipLink::send(&first, {{"playing", true}});   // not the owner: nothing
  PipLink::send(&second, {{"playing", true}});  // the host answers success
  base::drainLoop();

  base::runUntil(MacWindow::exitPip());
  ASSERT_TRUE(base::runUntil([] { return !PipLink::inPip(); }, 5000));
  EXPECT_EQ(secondModes, (std::vector<bool>{true, false}));

  // Between screens the mode still follows the host; a non-boolean mode reads as false.
  EXPECT_TRUE(PipLink::detach(&second));
  ui::MethodChannel hostPip(ui::Messenger::instance().host(), "brisalune/pip");
  base::runUntil(hostPip.invokeMethodResponse("mode", true));
  EXPECT_TRUE(PipLink::inPip());
  base::runUntil(hostPip.invokeMethodResponse("mode", "yes"));
  EXPECT_FALSE(PipLink::inPip());
  EXPECT_EQ(secondModes.size(), 2u);
  gtk_widget_destroy(GTK_WIDGET(window));
  PipLink::resetForTest();
}

}  // namespace
}  // namespace bl
