#pragma once
// Google sign-in on the desktop: the service runs it in the system browser and
// sends the browser back to a loopback server of ours with the new session
// cookie in the query. The return address carries a fresh random path token;
// only one request on that path, with a cookie named "...session_token", is
// taken, and the server closes after it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"

namespace bl {

enum class GoogleSignInFailure { cancelled, failed, noSession };

struct GoogleSignInResult {
  std::optional<GoogleSignInFailure> failure;  // none: signed in
  std::optional<std::string> message;          // English, passed through tr by the screen
  bool ok() const { return !failure; }
};

class GoogleSignIn {
 public:
  // The whole sign-in. Never fails.
  static base::Task<GoogleSignInResult> run();
  static bool nativeAvailable() { return false; }
  static base::Task<GoogleSignInResult> runNative();
  // Never fails.
  static base::Task<bool> browserFallbackAvailable();
  static bool probeSaysAvailable(int status, const std::optional<std::string>& location);
  static base::Task<GoogleSignInResult> runCustomTab();
  // The start page, with "http://127.0.0.1:PORT/TOKEN/" as the return address.
  static std::string desktopGoogleStartUrl(int port, const std::string& token);
  // "qelvo", or "zadadur" in the Amharic edition.
  static std::string callbackScheme();

  static inline std::vector<int> ports = {43110, 43111, 43112};
  static constexpr std::int64_t kCallbackWaitMs = 300'000;
  static constexpr std::int64_t kProbeLimitMs = 6'000;

  // The answer page served to the browser.
  static const char* const kAnswerPage;
};

}  // namespace bl
