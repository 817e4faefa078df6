/*
 * Puts a fake clipboard in place to check what shareText stores and how it reports success and
 * failure.
 */
#include "platform/share/share.h"

#include <gtest/gtest.h>

#include "platform/clipboard/clipboard.h"

namespace platform {
namespace {

struct FakeClipboard : Clipboard {
  bool works = true;
  std::optional<std::string> held;
  bool setText(std::string_view text) override {
    // A failed write leaves held as it was.
    if (works) held = std::string(text);
    return works;
  }
  base::Task<std::optional<std::string>> getText() override { co_return held; }
};

TEST(Share, CopiesTheTextAndSaysWhetherItDid) {
  FakeClipboard fake;
  Clipboard::install(&fake);
  EXPECT_EQ(shareText("Dune\nhttps://brisalune.app/content/42", "Dune"), ShareOutcome::copied);
  EXPECT_EQ(fake.held, "Dune\nhttps://brisalune.app/content/42");
  fake.works = false;
  EXPECT_EQ(shareText("other"), ShareOutcome::failed);
  // fake lives on this test's stack, so it must be uninstalled before the test returns.
  Clipboard::install(nullptr);
}

}  // namespace
}  // namespace platform
