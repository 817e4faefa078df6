/*
 * Exercises the libsecret keyring against a live Secret Service: round trips, replacement,
 * deletion and call order, then the failure path in a child process whose bus address leads
 * nowhere. The values are checked through a fresh keyring object for each read, so what it answers
 * comes from the service and not from state in the object that wrote it.
 */
#include "platform/keyring/keyring.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/async/run_until.h"

namespace platform {
namespace {

// Against the gnome-keyring daemon of the test session.
std::optional<std::string> readNow(const std::string& key) { return base::runUntil(SecretServiceKeyring().read(key)); }

// The process id keeps runs that share one keyring apart: "burst" in process 4242 becomes
// "burst-4242".
std::string uniqueKey(const char* name) { return std::string(name) + "-" + std::to_string(getpid()); }

TEST(SecretServiceKeyring, WritesReadsReplacesAndDeletes) {
  SecretServiceKeyring ring;
  const std::string key = uniqueKey("session_cookies_v2");
  const std::string other = uniqueKey("other");
  EXPECT_EQ(readNow(key), std::nullopt);

  const std::string record = R"({"__Secure-session_token":{"value":"ä;b=c","expires":1750000000000}})";
  base::runUntil(ring.write(key, record));
  base::runUntil(ring.write(other, "kept"));
  EXPECT_EQ(readNow(key), record);

  base::runUntil(ring.write(key, std::string(64 * 1024, 'z')));
  EXPECT_EQ(readNow(key), std::string(64 * 1024, 'z'));

  base::runUntil(ring.remove(key));
  EXPECT_EQ(readNow(key), std::nullopt);
  EXPECT_NO_THROW(base::runUntil(ring.remove(key)));  // already gone
  EXPECT_EQ(readNow(other), "kept");
  base::runUntil(ring.remove(other));
}

TEST(SecretServiceKeyring, WritesInOrderWhenNotAwaitedOneByOne) {
  SecretServiceKeyring ring;
  const std::string key = uniqueKey("burst");
  // Both writes are made before either is awaited, so the order rests on the ring's chain; run the
  // other way round they would leave "one".
  auto first = ring.write(key, "one");
  auto second = ring.write(key, "two");
  base::runUntil(first);
  base::runUntil(second);
  EXPECT_EQ(readNow(key), "two");
  base::runUntil(ring.remove(key));
}

bool failsWithoutAService() {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  SecretServiceKeyring ring;
  auto throwsKeyringError = [](auto task) {
    try {
      base::runUntil(task);
    } catch (const KeyringError&) {
      return true;
    }
    return false;
  };
  // The write is tried only once the read has thrown. A read that answered nullopt would return
  // normally and make the whole check false.
  return throwsKeyringError(ring.read("session_cookies_v2")) &&
         throwsKeyringError(ring.write("session_cookies_v2", "x"));
}

TEST(SecretServiceKeyring, NoKeyringServiceIsAFailureNotAnAbsentEntry) {
  // A fresh process, so that libsecret has not connected to the session bus yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(failsWithoutAService() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
