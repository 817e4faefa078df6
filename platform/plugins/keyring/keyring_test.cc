/*
 * Checks the keyring's contract against a running secret service: values come back unchanged, a
 * missing entry reads as nullopt, calls keep their order, and an unreachable service throws. The
 * fixture registers the plug-in in an emptied registry and takes the keyring from findKeyring.
 * Calls return tasks, which the tests drive to their end with base::runUntil.
 */
#include "platform/keyring/keyring.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "base/async/run_until.h"
#include "platform/plugins/keyring/keyring_plugin.h"

namespace platform {
namespace {

// Through the plug-in, as the logic reaches it, against the gnome-keyring
// daemon of the test session.
class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Emptied first, so a keyring registered by an earlier test cannot be the one found.
    ui::PluginRegistry::instance().clear();
    BlPluginRegistrar* registrar = bl_plugin_registrar_new("keyring");
    bl_keyring_plugin_register_with_registrar(registrar);
    g_object_unref(registrar);
    ring = findKeyring();
    ASSERT_NE(ring, nullptr);
  }
  void TearDown() override { ui::PluginRegistry::instance().clear(); }

  std::optional<std::string> readNow(const std::string& key) { return base::runUntil(ring->read(key)); }
  // Entries outlive the process in the daemon, so the process id keeps runs apart: "burst" in
  // process 4711 becomes "burst-4711".
  static std::string uniqueKey(const char* name) { return std::string(name) + "-" + std::to_string(getpid()); }

  std::shared_ptr<Keyring> ring;
};

TEST_F(KeyringTest, WritesReadsReplacesAndDeletes) {
  const std::string key = uniqueKey("session_cookies_v2");
  const std::string other = uniqueKey("other");
  EXPECT_EQ(readNow(key), std::nullopt);

  // Quotes, a semicolon and a non-ASCII letter must survive storage unchanged.
  const std::string record = R"({"__Secure-session_token":{"value":"ä;b=c","expires":1750000000000}})";
  base::runUntil(ring->write(key, record));
  base::runUntil(ring->write(other, "kept"));
  EXPECT_EQ(readNow(key), record);

  base::runUntil(ring->write(key, std::string(64 * 1024, 'z')));
  EXPECT_EQ(readNow(key), std::string(64 * 1024, 'z'));

  base::runUntil(ring->remove(key));
  EXPECT_EQ(readNow(key), std::nullopt);
  EXPECT_NO_THROW(base::runUntil(ring->remove(key)));  // already gone
  EXPECT_EQ(readNow(other), "kept");
  base::runUntil(ring->remove(other));
}

TEST_F(KeyringTest, CallsKeepTheirOrderWhenNotAwaitedOneByOne) {
  const std::string key = uniqueKey("burst");
  auto first = ring->write(key, "one");
  auto second = ring->write(key, "two");
  // Issued between the second write and the removal, so it must see "two": neither the older "one"
  // nor an absent entry.
  auto seen = ring->read(key);
  auto erase = ring->remove(key);
  auto after = ring->read(key);
  base::runUntil(first);
  base::runUntil(second);
  EXPECT_EQ(base::runUntil(seen), "two");
  base::runUntil(erase);
  EXPECT_EQ(base::runUntil(after), std::nullopt);
}

// True only when read and write both throw KeyringError. A read that returns nullopt counts as
// false, which is the mix-up the test guards against.
bool failsWithoutAService(Keyring& ring) {
  auto throwsKeyringError = [](auto task) {
    try {
      base::runUntil(task);
    } catch (const KeyringError&) {
      return true;
    }
    return false;
  };
  return throwsKeyringError(ring.read("session_cookies_v2")) &&
         throwsKeyringError(ring.write("session_cookies_v2", "x"));
}

TEST_F(KeyringTest, NoKeyringServiceIsAFailureNotAnAbsentEntry) {
  // A fresh process, so that libsecret has not connected to the session bus yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in a child process, so the changed bus address does not reach the other tests.
  // The result travels back as the exit code, 0 for the expected failure.
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        std::exit(failsWithoutAService(*ring) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
