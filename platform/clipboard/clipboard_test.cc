#include "platform/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include "base/async/run_until.h"

namespace platform {
namespace {

// On the Xvfb display of the test session.
TEST(SystemClipboard, TextGoesInAndComesBackOut) {
  SystemClipboard cb;
  for (std::string text : {"https://t.me/brisalune", "ርዕስ\nline two\twith tab", ""}) {
    ASSERT_TRUE(cb.setText(text));
    EXPECT_EQ(base::runUntil(cb.getText()), text);
  }
  ASSERT_TRUE(cb.setText("bad \xff byte"));
  EXPECT_EQ(base::runUntil(cb.getText()), "bad \uFFFD byte");
}

}  // namespace
}  // namespace platform
