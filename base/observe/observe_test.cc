/*
 * Checks what may happen to a subscription during and after delivery, and when a value counts as
 * changed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/observe/notifier.h"
#include "base/observe/signal.h"
#include "base/observe/value.h"

namespace base {
namespace {

TEST(Subscription, DestroyedInsideItsOwnCallback) {
  Signal<int> s;
  int calls = 0, other = 0;
  Subscription sub;
  sub = s.connect([&](int) {
    ++calls;
    // Clears the listener's active flag and drops it from the list, while emit's snapshot keeps
    // the running closure alive.
    sub.reset();
  });
  auto keep = s.connect([&](int) { ++other; });
  s.emit(1);
  s.emit(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(other, 2);
}

TEST(Subscription, StopsListenerWhenDestroyedAndOutlivesTheSource) {
  Subscription survivor;
  int calls = 0;
  {
    Notifier n;
    {
      auto sub = n.listen([&] { ++calls; });
      n.notify();
    }
    n.notify();
    survivor = n.listen([&] { ++calls; });
  }
  EXPECT_EQ(calls, 1);
  survivor.reset();  // the notifier is gone: no crash
}

TEST(Subscription, ListenerRemovedByAnEarlierListenerIsNotCalled) {
  Notifier n;
  int second = 0;
  Subscription b;
  // Runs first, as the earlier listener; b is already in the snapshot, but its cleared flag makes
  // emit skip it.
  auto a = n.listen([&] { b.reset(); });
  b = n.listen([&] { ++second; });
  n.notify();
  EXPECT_EQ(second, 0);
}

TEST(Value, NotifiesOnlyOnChange) {
  Value<std::string> v("a");
  int changes = 0;
  auto sub = v.listen([&] { ++changes; });
  v.set("a");
  v.set("b");
  // update does not compare, so this is the second count; "b" was the first, as setting "a" again
  // returned early.
  v.update([](std::string& s) { s += "!"; });
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(v.get(), "b!");
}

}  // namespace
}  // namespace base
